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
        <source>Quorvel Version 1.0</source>
        <translation>Quorvel Version 1.0</translation>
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
        <source>&amp;About Quorvel...</source>
        <translation>&amp;Über Quorvel...</translation>
    </message>
    <message>
        <source>Quorvel places one sound in space: open a WAV file, move the sound, record how it moves and play that back.

OPEN: choose a WAV file (8- or 16-bit PCM, mono or stereo) and hear it as a sound in space.
The 3-D view: drag the marker with the left button to move the sound across (X) and up (Y); drag with the right button, up and down, to move it nearer or farther (Z).
TOP, FRONT, LEFT: click or drag in a pad to place the sound in that plane (TOP: X and Z, FRONT: X and Y, LEFT: Y and Z); the arrow keys move a focused pad one cell.
X, Y, Z: where the sound is, from -60 to 60. The switch beside each steps it: its arrows, the mouse wheel, Up and Down by one, Page Up and Page Down by ten.
DISTANCE: the distance range of the sound: LARGE, MIDDLE or SMALL.
RECORD: on, the position is recorded every 50 ms; off, the recording stops. It is available once a WAV file is open.
PLAY: plays the recorded path back; the sound returns to the centre at its end.
SAVE: saves the path as an .a3d file.
OPEN A3D: loads an .a3d file, its sound and its path.
EVENT LIST: the path as a list of positions: + inserts before the selected entry, - deletes it, the arrows move it, a double-click edits it, and ˇ writes the list back.
EXIT: ends Quorvel; so do Escape and the close box.
HELP: shows this text.
Tab moves from control to control; Space or Enter clicks the focused button.

The window menu (Alt+Space, or a right-click on the panel):
Output: how the sound reaches you: as the sound system is configured, on headphones (HRTF) or on speakers.
Export sound…: renders the recorded path, as you would hear it, into a WAV file.
Renderer link…: links Quorvel to an external renderer, which then follows the sound's position.
Close: ends Quorvel.
About Quorvel...: the version.</source>
        <translation>Quorvel setzt einen Klang in den Raum: Öffnen Sie eine WAV-Datei, bewegen Sie den Klang, nehmen Sie seine Bewegung auf und spielen Sie sie ab.

OPEN: wählt eine WAV-Datei (8- oder 16-Bit-PCM, mono oder stereo), die Sie als Klang im Raum hören.
Die 3-D-Ansicht: Ziehen Sie die Markierung mit der linken Taste, um den Klang seitlich (X) und nach oben (Y) zu bewegen; ziehen Sie mit der rechten Taste auf und ab, um ihn näher oder ferner zu rücken (Z).
TOP, FRONT, LEFT: Klicken oder ziehen Sie in einem Feld, um den Klang in dieser Ebene zu setzen (TOP: X und Z, FRONT: X und Y, LEFT: Y und Z); die Pfeiltasten bewegen ein Feld mit Fokus um eine Zelle.
X, Y, Z: wo der Klang ist, von -60 bis 60. Der Schalter daneben ändert den Wert: seine Pfeile, das Mausrad, Auf und Ab um eins, Bild auf und Bild ab um zehn.
DISTANCE: der Entfernungsbereich des Klangs: LARGE, MIDDLE oder SMALL.
RECORD: an, wird die Position alle 50 ms aufgenommen; aus, endet die Aufnahme. Verfügbar, sobald eine WAV-Datei offen ist.
PLAY: spielt den aufgenommenen Weg ab; am Ende kehrt der Klang zur Mitte zurück.
SAVE: speichert den Weg als .a3d-Datei.
OPEN A3D: lädt eine .a3d-Datei, ihren Klang und ihren Weg.
EVENT LIST: der Weg als Liste von Positionen: + fügt vor dem gewählten Eintrag ein, - löscht ihn, die Pfeile verschieben ihn, ein Doppelklick bearbeitet ihn, und ˇ schreibt die Liste zurück.
EXIT: beendet Quorvel; ebenso Escape und das Schließfeld.
HELP: zeigt diesen Text.
Tab geht von Bedienelement zu Bedienelement; Leertaste oder Eingabe klickt die Schaltfläche mit Fokus.

Das Fenstermenü (Alt+Leertaste, oder ein Rechtsklick auf die Tafel):
Output: wie der Klang Sie erreicht: wie das Tonsystem eingestellt ist, über Kopfhörer (HRTF) oder über Lautsprecher.
Export sound…: rechnet den aufgenommenen Weg, wie Sie ihn hören würden, in eine WAV-Datei.
Renderer link…: verbindet Quorvel mit einem externen Renderer, der dann der Position des Klangs folgt.
Close: beendet Quorvel.
About Quorvel...: die Version.</translation>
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
        <translation>die vorhandene Quelle mit der Nummer</translation>
    </message>
    <message>
        <source>Metres per sound unit:</source>
        <translation>Meter je Klangeinheit:</translation>
    </message>
    <message>
        <source>Mute the local sound while linked</source>
        <translation>Den Klang hier stumm schalten, solange verbunden</translation>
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
