<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>quorvel</name>
    <message>
        <source>About Quorvel</source>
        <translation>Über Quorvel</translation>
    </message>
    <message>
        <source>Quorvel Version %1</source>
        <translation>Quorvel Version %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <source>EventList</source>
        <translation>Ereignisliste</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>X    Y    Z    (50ms Align)</source>
        <translation>X    Y    Z    (50-ms-Raster)</translation>
    </message>
    <message>
        <source>Edit Value</source>
        <translation>Wert bearbeiten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;About Quorvel…</source>
        <translation>&amp;Über Quorvel…</translation>
    </message>
    <message>
        <source>Quorvel places one sound in space: open a WAV file, move the sound, record how it moves and play that back.

### The panel

| Control | What it does |
|---|---|
| OPEN | chooses a sound file (WAV in any chunk order and sample format, RF64, AIFF, FLAC, Ogg Vorbis or Opus) and plays it as a sound in space. |
| The 3-D view | drag the marker with the left button to move the sound across (X) and up (Y); drag with the right button, up and down, to move it nearer or farther (Z). |
| TOP, FRONT, LEFT | click or drag in a pad to place the sound in that plane (TOP: X and Z, FRONT: X and Y, LEFT: Y and Z). |
| X, Y, Z | where the sound is, from -60 to 60; the switch beside each steps it with its arrows or the mouse wheel. |
| DISTANCE | the distance range of the sound: LARGE, MIDDLE or SMALL. |
| RECORD | on, the position is recorded every 50 ms; off, the recording stops. It is available once a WAV file is open. |
| PLAY | plays the recorded path back, the sound gliding from sample to sample; it returns to the centre at the end. |
| SAVE | saves the path as an .a3d file. |
| OPEN A3D | loads an .a3d file, its sound and its path. |
| EVENT LIST | the path as a list of positions: + inserts before the selected entry, - deletes it, the arrows move it, a double-click edits it, Undo and Redo (Ctrl+Z, Ctrl+Shift+Z) take edits back and bring them again, Smooth… and Reverse shape the selection or the whole path, and ˇ writes the list back. |
| EXIT | ends Quorvel; so do Escape and the close box. |
| HELP | shows this text. |

### Keys

| Key | What it does |
|---|---|
| Tab, Shift+Tab | the next or the previous control: down each column, the columns left to right |
| Space, Enter | press the focused key; switch a focused RECORD on or off |
| Left, Right, Up, Down | move a focused pad to the next cell on that axis |
| Up, Down | step a focused switch by one |
| Page Up, Page Down | step a focused switch by ten |
| Escape | ends Quorvel |
| Alt+Space | opens the window menu |

### The window menu

Alt+Space, or a right-click on the panel, opens it.

- **Output**: how the sound reaches you: as the sound system is configured, on headphones (HRTF) or on speakers; **Headphones data set…** takes a SOFA file of your own ears, **Built-in** goes back.
- **Glide between samples**: the sound moves smoothly between the path's samples, live and in the export.
- **Export layout**: stereo, quad, 5.1, 7.1 or AmbiX of the first to third order for Export sound….
- **Export sound…**: renders the recorded path, as you would hear it, into a WAV file.
- **Show path**: draws the path in the view and the pads.
- **Playback**: once, in a loop or back and forth; at half, normal or double speed; Stop.
- **Renderer link…**: links Quorvel to an external renderer, which then follows the sound's position.
- **Close**: ends Quorvel.
- **About Quorvel…**: the version.

### The command line

- **quorvel FILE** opens a .wav sound or loads an .a3d path.
- **quorvel --render FILE.a3d --output OUT.wav** bounces a recorded path to a WAV file, without a window.
- **quorvel --link HOST:PORT** links to a renderer from the start.
- **quorvel --help** lists every option.

### Files

- A recording goes into the work file, a3dsave.tmp in ~/.local/state/quorvel; SAVE copies it into an .a3d file.
- An .a3d file names its sound and holds its path: one position every 50 ms.
- A path a session left unsaved is kept in the folder recovered beside the work file.</source>
        <translation>Quorvel setzt einen Klang in den Raum: Öffnen Sie eine WAV-Datei, bewegen Sie den Klang, nehmen Sie seine Bewegung auf und spielen Sie sie ab.

### Die Tafel

| Bedienelement | Was es tut |
|---|---|
| OPEN | wählt eine Klangdatei (WAV in jeder Reihenfolge der Abschnitte und jedem Sampleformat, RF64, AIFF, FLAC, Ogg Vorbis oder Opus) und spielt sie als Klang im Raum. |
| Die 3-D-Ansicht | Ziehen Sie die Markierung mit der linken Taste, um den Klang seitlich (X) und nach oben (Y) zu bewegen; ziehen Sie mit der rechten Taste auf und ab, um ihn näher oder ferner zu rücken (Z). |
| TOP, FRONT, LEFT | Klicken oder ziehen Sie in einem Feld, um den Klang in dieser Ebene zu setzen (TOP: X und Z, FRONT: X und Y, LEFT: Y und Z). |
| X, Y, Z | wo der Klang ist, von -60 bis 60; der Schalter daneben ändert den Wert mit seinen Pfeilen oder dem Mausrad. |
| DISTANCE | der Entfernungsbereich des Klangs: LARGE, MIDDLE oder SMALL. |
| RECORD | an, wird die Position alle 50 ms aufgenommen; aus, endet die Aufnahme. Verfügbar, sobald eine WAV-Datei offen ist. |
| PLAY | spielt den aufgenommenen Weg ab, der Klang gleitet von Position zu Position; am Ende kehrt er zur Mitte zurück. |
| SAVE | speichert den Weg als .a3d-Datei. |
| OPEN A3D | lädt eine .a3d-Datei, ihren Klang und ihren Weg. |
| EVENT LIST | der Weg als Liste von Positionen: + fügt vor dem gewählten Eintrag ein, - löscht ihn, die Pfeile verschieben ihn, ein Doppelklick bearbeitet ihn, Rückgängig und Wiederholen (Strg+Z, Strg+Umschalt+Z) nehmen Änderungen zurück und bringen sie wieder, Glätten… und Umkehren formen die Auswahl oder den ganzen Weg, und ˇ schreibt die Liste zurück. |
| EXIT | beendet Quorvel; ebenso Escape und das Schließfeld. |
| HELP | zeigt diesen Text. |

### Tasten

| Taste | Was sie tut |
|---|---|
| Tab, Umschalt+Tab | das nächste oder vorige Bedienelement: jede Spalte hinab, die Spalten von links nach rechts |
| Leertaste, Eingabe | drückt die Taste mit Fokus; schaltet RECORD mit Fokus an oder aus |
| Links, Rechts, Auf, Ab | bewegen ein Feld mit Fokus zur nächsten Zelle auf dieser Achse |
| Auf, Ab | ändern einen Schalter mit Fokus um eins |
| Bild auf, Bild ab | ändern einen Schalter mit Fokus um zehn |
| Escape | beendet Quorvel |
| Alt+Leertaste | öffnet das Fenstermenü |

### Das Fenstermenü

Alt+Leertaste oder ein Rechtsklick auf die Tafel öffnet es.

- **Ausgabe**: wie der Klang Sie erreicht: wie das Klangsystem eingestellt ist, über Kopfhörer (HRTF) oder über Lautsprecher; **Kopfhörer-Datensatz …** nimmt eine SOFA-Datei Ihrer eigenen Ohren, **Eingebaut** kehrt zurück.
- **Zwischen den Positionen gleiten**: der Klang bewegt sich gleichmäßig zwischen den Positionen des Wegs, beim Hören und im Export.
- **Export-Kanäle**: Stereo, Quad, 5.1, 7.1 oder AmbiX erster bis dritter Ordnung für Klang exportieren ….
- **Klang exportieren …**: rechnet den aufgenommenen Weg, wie Sie ihn hören würden, in eine WAV-Datei.
- **Weg zeigen**: zeichnet den Weg in die Ansicht und die Felder.
- **Wiedergabe**: einmal, in Schleife oder hin und zurück; mit halber, normaler oder doppelter Geschwindigkeit; Anhalten.
- **Renderer-Verbindung …**: verbindet Quorvel mit einem externen Renderer, der dann der Position des Klangs folgt.
- **Schließen**: beendet Quorvel.
- **Über Quorvel…**: die Version.

### Die Befehlszeile

- **quorvel FILE** öffnet einen .wav-Klang oder lädt einen .a3d-Weg.
- **quorvel --render FILE.a3d --output OUT.wav** berechnet einen aufgenommenen Weg ohne Fenster in eine WAV-Datei.
- **quorvel --link HOST:PORT** verbindet von Anfang an mit einem Renderer.
- **quorvel --help** zeigt alle Optionen.

### Dateien

- Eine Aufnahme geht in die Arbeitsdatei, a3dsave.tmp in ~/.local/state/quorvel; SAVE kopiert sie in eine .a3d-Datei.
- Eine .a3d-Datei nennt ihren Klang und enthält ihren Weg: eine Position alle 50 ms.
- Einen Weg, den eine Sitzung ungespeichert ließ, bewahrt der Ordner recovered neben der Arbeitsdatei auf.</translation>
    </message>
    <message>
        <source>Renderer link</source>
        <translation>Renderer-Verbindung</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Rechner:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Steuern</translation>
    </message>
    <message>
        <source>a new source that plays the WAV</source>
        <translation>eine neue Quelle, die die WAV-Datei spielt</translation>
    </message>
    <message>
        <source>the existing source with id</source>
        <translation>die vorhandene Quelle Nr.</translation>
    </message>
    <message>
        <source>Metres per sound unit:</source>
        <translation>Meter je Klangeinheit:</translation>
    </message>
    <message>
        <source>Mute the local sound while linked</source>
        <translation>Hier stumm schalten, solange verbunden</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Trennen</translation>
    </message>
</context>
<context>
    <name>zarnbutton</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Text Allignment Horizontal</source>
        <translation>Textausrichtung waagerecht</translation>
    </message>
    <message>
        <source>Size to Bitmap</source>
        <translation>Größe nach Bitmap</translation>
    </message>
    <message>
        <source>Size to Template</source>
        <translation>Größe nach Vorlage</translation>
    </message>
</context>
<context>
    <name>quorvel</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Smooth…</source>
        <translation>Glätten…</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>Umkehren</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glätten</translation>
    </message>
    <message>
        <source>Window (samples):</source>
        <translation>Fenster (Abtastwerte):</translation>
    </message>
    <message>
        <source>odd, 3 to 41</source>
        <translation>ungerade, 3 bis 41</translation>
    </message>
</context>
</TS>
