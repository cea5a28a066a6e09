<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Bounce</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>The rate must be %1 or %2, not %3</source>
        <translation>Die Abtastrate muss %1 oder %2 sein, nicht %3</translation>
    </message>
    <message>
        <source>Headphones (HRTF) are not available at %1 Hz: %2</source>
        <translation>Kopfhörer (HRTF) gibt es bei %1 Hz nicht: %2</translation>
    </message>
    <message>
        <source>No offline sound device: %1</source>
        <translation>Kein Klanggerät für die Ausgabe in eine Datei: %1</translation>
    </message>
    <message>
        <source>The sound layer refused the listener: %1</source>
        <translation>Die Klangschicht hat den Hörer abgelehnt: %1</translation>
    </message>
    <message>
        <source>The sound %1 is refused by the sound layer: %2</source>
        <translation>Die Klangschicht lehnt den Klang %1 ab: %2</translation>
    </message>
    <message>
        <source>The path has no samples</source>
        <translation>Der Weg hat keine Positionen</translation>
    </message>
    <message>
        <source>The sound %1 could not be started</source>
        <translation>Der Klang %1 konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>%1 names no sound: it has no [PathName] entry PN</source>
        <translation>%1 nennt keinen Klang: Es fehlt der Eintrag PN unter [PathName]</translation>
    </message>
    <message>
        <source>%1 holds no recorded positions (no REC00 under [A3dRecPos])</source>
        <translation>%1 enthält keine aufgenommenen Positionen (kein REC00 unter [A3dRecPos])</translation>
    </message>
    <message>
        <source>No output file was named</source>
        <translation>Es wurde keine Ausgabedatei genannt</translation>
    </message>
    <message>
        <source>The output %1 is the path file itself</source>
        <translation>Die Ausgabe %1 ist die Wegdatei selbst</translation>
    </message>
    <message>
        <source>The output %1 is the path&apos;s sound itself</source>
        <translation>Die Ausgabe %1 ist der Klang des Wegs selbst</translation>
    </message>
    <message>
        <source>The path is too long for a WAV file</source>
        <translation>Der Weg ist zu lang für eine WAV-Datei</translation>
    </message>
    <message>
        <source>Cannot write %1: it is a folder</source>
        <translation>%1 lässt sich nicht schreiben: Es ist ein Ordner</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>the sound %1 could not be loaded</source>
        <translation>der Klang %1 konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>Cannot read %1: it is not a file (a folder, a device or a pipe)</source>
        <translation>%1 lässt sich nicht lesen: Es ist keine Datei (ein Ordner, ein Gerät oder eine Pipe)</translation>
    </message>
    <message>
        <source>The speed %1 is none of 0.5, 1 and 2</source>
        <translation>Die Geschwindigkeit %1 ist keine von 0,5, 1 und 2</translation>
    </message>
</context>
<context>
    <name>CAudioDevice</name>
    <message>
        <source>A3d Error ---&gt; %1
</source>
        <translation>A3d-Fehler ---&gt; %1
</translation>
    </message>
    <message>
        <source>A3D-Error Information</source>
        <translation>A3D-Fehlerinformation</translation>
    </message>
</context>
<context>
    <name>CAudioSource</name>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>no permission to read the file</source>
        <translation>keine Berechtigung, die Datei zu lesen</translation>
    </message>
    <message>
        <source>the file cannot be opened (%1)</source>
        <translation>die Datei lässt sich nicht öffnen (%1)</translation>
    </message>
    <message>
        <source>not a file (a folder or a device)</source>
        <translation>keine Datei (ein Ordner oder ein Gerät)</translation>
    </message>
    <message>
        <source>an empty file</source>
        <translation>eine leere Datei</translation>
    </message>
    <message>
        <source>not a RIFF/WAVE file</source>
        <translation>keine RIFF/WAVE-Datei</translation>
    </message>
    <message>
        <source>a %1 chunk before the format chunk</source>
        <translation>ein %1-Block vor dem Formatblock</translation>
    </message>
    <message>
        <source>a format chunk of %1 bytes, shorter than 16</source>
        <translation>ein Formatblock von %1 Bytes, kürzer als 16</translation>
    </message>
    <message>
        <source>a format chunk of odd size (%1 bytes)</source>
        <translation>ein Formatblock ungerader Größe (%1 Bytes)</translation>
    </message>
    <message>
        <source>a %1 chunk before the data</source>
        <translation>ein %1-Block vor den Daten</translation>
    </message>
    <message>
        <source>the file ends before its data</source>
        <translation>die Datei endet vor ihren Daten</translation>
    </message>
    <message>
        <source>%1-bit float samples</source>
        <translation>%1-Bit-Gleitkomma-Abtastwerte</translation>
    </message>
    <message>
        <source>an extensible format chunk (WAVE_FORMAT_EXTENSIBLE)</source>
        <translation>ein erweiterbarer Formatblock (WAVE_FORMAT_EXTENSIBLE)</translation>
    </message>
    <message>
        <source>compressed samples (format tag %1)</source>
        <translation>komprimierte Abtastwerte (Formatkennung %1)</translation>
    </message>
    <message>
        <source>%1-bit samples</source>
        <translation>%1-Bit-Abtastwerte</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 Kanäle</translation>
    </message>
    <message>
        <source>a sample rate of %1 Hz</source>
        <translation>eine Abtastrate von %1 Hz</translation>
    </message>
    <message>
        <source>a block align of %1 bytes, not channels times bytes per sample</source>
        <translation>eine Blockausrichtung von %1 Bytes, nicht Kanäle mal Bytes je Abtastwert</translation>
    </message>
    <message>
        <source>no samples in the data chunk</source>
        <translation>keine Abtastwerte im Datenblock</translation>
    </message>
    <message>
        <source>a data chunk too large for one sound buffer (%1 bytes)</source>
        <translation>ein Datenblock, zu groß für einen Klangpuffer (%1 Bytes)</translation>
    </message>
    <message>
        <source>Error, %1 could not be loaded</source>
        <translation>Fehler, %1 konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>A3D Tutorial</source>
        <translation>A3D Tutorial</translation>
    </message>
    <message>
        <source>Reason: %1. Accepted: WAV in any chunk order and sample format, RF64, AIFF, FLAC, Ogg Vorbis and Opus.</source>
        <translation>Grund: %1. Angenommen werden WAV in jeder Blockfolge und jedem Sampleformat, RF64, AIFF, FLAC, Ogg Vorbis und Opus.</translation>
    </message>
</context>
<context>
    <name>CDataExchange</name>
    <message>
        <source>Please enter an integer.</source>
        <translation>Bitte geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</translation>
    </message>
</context>
<context>
    <name>CDialog</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CEditValueDlg</name>
    <message>
        <source>Take the three values (Enter).</source>
        <translation>Die drei Werte übernehmen (Eingabe).</translation>
    </message>
    <message>
        <source>Leave the entry as it was (Escape).</source>
        <translation>Den Eintrag lassen, wie er war (Escape).</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>X, left to right: a whole number from -60 to 60.</source>
        <translation>X, von links nach rechts: eine ganze Zahl von -60 bis 60.</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Y, down to up: a whole number from -60 to 60.</source>
        <translation>Y, von unten nach oben: eine ganze Zahl von -60 bis 60.</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>Z, near to far: a whole number from -60 to 60.</source>
        <translation>Z, von nah nach fern: eine ganze Zahl von -60 bis 60.</translation>
    </message>
</context>
<context>
    <name>CEventListDlg</name>
    <message>
        <source>Close the list (Enter or Escape). Changes not written back are dropped.</source>
        <translation>Die Liste schließen (Eingabe oder Escape). Nicht zurückgeschriebene Änderungen gehen verloren.</translation>
    </message>
    <message>
        <source>Path positions</source>
        <translation>Positionen des Wegs</translation>
    </message>
    <message>
        <source>The path&apos;s positions, X Y Z, one every 50 ms.
Up and Down select; a double-click edits the entry.</source>
        <translation>Die Positionen des Wegs, X Y Z, eine alle 50 ms.
Auf und Ab wählen; ein Doppelklick bearbeitet den Eintrag.</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Insert a new position before the selected entry.</source>
        <translation>Eine neue Position vor dem gewählten Eintrag einfügen.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the selected entry.</source>
        <translation>Den gewählten Eintrag löschen.</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move the selected entry up one place.</source>
        <translation>Den gewählten Eintrag eine Stelle nach oben schieben.</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Move the selected entry down one place.</source>
        <translation>Den gewählten Eintrag eine Stelle nach unten schieben.</translation>
    </message>
    <message>
        <source>Write back</source>
        <translation>Zurückschreiben</translation>
    </message>
    <message>
        <source>Write the list back into the path, and into the .a3d file last loaded.</source>
        <translation>Die Liste in den Weg zurückschreiben, und in die zuletzt geladene .a3d-Datei.</translation>
    </message>
    <message>
        <source>Write the changes back?</source>
        <translation>Die Änderungen zurückschreiben?</translation>
    </message>
    <message>
        <source>Undo the last change to the list (Ctrl+Z).</source>
        <translation>Die letzte Änderung der Liste zurücknehmen (Strg+Z).</translation>
    </message>
    <message>
        <source>Redo the change last undone (Ctrl+Shift+Z).</source>
        <translation>Die zuletzt zurückgenommene Änderung wiederholen (Strg+Umschalt+Z).</translation>
    </message>
    <message>
        <source>Smooth X, Y and Z over the selected entries, or over the whole path when none is selected. The first and last stay.</source>
        <translation>X, Y und Z über die gewählten Einträge glätten, oder über den ganzen Weg, wenn keiner gewählt ist. Der erste und der letzte bleiben.</translation>
    </message>
    <message>
        <source>Turn the selected entries, or the whole path when none is selected, backwards.</source>
        <translation>Die gewählten Einträge, oder den ganzen Weg, wenn keiner gewählt ist, umkehren.</translation>
    </message>
</context>
<context>
    <name>CLinkDlg</name>
    <message>
        <source>Enter the host name or address of the renderer.</source>
        <translation>Geben Sie den Rechnernamen oder die Adresse des Renderers ein.</translation>
    </message>
    <message>
        <source>Enter the metres per sound unit as a number above 0 and at most %1.</source>
        <translation>Geben Sie die Meter je Klangeinheit als Zahl über 0 und höchstens %1 ein.</translation>
    </message>
</context>
<context>
    <name>COleControl</name>
    <message>
        <source>Control</source>
        <translation>Steuerelement</translation>
    </message>
    <message>
        <source>%1 Properties</source>
        <translation>Eigenschaften von %1</translation>
    </message>
</context>
<context>
    <name>COlePropertyPage</name>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>Schriften</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>No picture property</source>
        <translation>Keine Bild-Eigenschaft</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>CQuorvelApp</name>
    <message>
        <source>quorvel: no sound device could be opened; check the sound settings, or start with ALSOFT_DRIVERS=null for a silent device (see the README).</source>
        <translation>quorvel: Es ließ sich kein Tongerät öffnen; prüfen Sie die Toneinstellungen, oder starten Sie mit ALSOFT_DRIVERS=null für ein stummes Gerät (siehe README).</translation>
    </message>
</context>
<context>
    <name>CQuorvelDlg</name>
    <message>
        <source>Renderer link…</source>
        <translation>Renderer-Verbindung …</translation>
    </message>
    <message>
        <source>TOP</source>
        <translation>TOP</translation>
    </message>
    <message>
        <source>FRONT</source>
        <translation>FRONT</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>LEFT</translation>
    </message>
    <message>
        <source>OPEN</source>
        <translation>OPEN</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>X: where the sound is, left to right (-60 to 60).</source>
        <translation>X: wo der Klang ist, von links nach rechts (-60 bis 60).</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Y: where the sound is, down to up (-60 to 60).</source>
        <translation>Y: wo der Klang ist, von unten nach oben (-60 bis 60).</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>Z: where the sound is, near to far (-60 to 60).</source>
        <translation>Z: wo der Klang ist, von nah nach fern (-60 bis 60).</translation>
    </message>
    <message>
        <source>EXIT</source>
        <translation>EXIT</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>HELP</translation>
    </message>
    <message>
        <source>HELP: what each control and the window menu do.</source>
        <translation>HELP: was jedes Bedienelement und das Fenstermenü tun.</translation>
    </message>
    <message>
        <source>SAVE</source>
        <translation>SAVE</translation>
    </message>
    <message>
        <source>SAVE: save the recorded path as an .a3d file.</source>
        <translation>SAVE: den aufgenommenen Weg als .a3d-Datei speichern.</translation>
    </message>
    <message>
        <source>DISTANCE</source>
        <translation>DISTANCE</translation>
    </message>
    <message>
        <source>DISTANCE: choose the distance range of the sound: LARGE, MIDDLE or SMALL.</source>
        <translation>DISTANCE: den Entfernungsbereich des Klangs wählen: LARGE, MIDDLE oder SMALL.</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>PLAY</translation>
    </message>
    <message>
        <source>PLAY: play the recorded path back.</source>
        <translation>PLAY: den aufgenommenen Weg abspielen.</translation>
    </message>
    <message>
        <source>OPEN A3D</source>
        <translation>OPEN A3D</translation>
    </message>
    <message>
        <source>OPEN A3D: load an .a3d file, its sound and its path.</source>
        <translation>OPEN A3D: eine .a3d-Datei laden, ihren Klang und ihren Weg.</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>X switch</source>
        <translation>X-Schalter</translation>
    </message>
    <message>
        <source>Y switch</source>
        <translation>Y-Schalter</translation>
    </message>
    <message>
        <source>Z switch</source>
        <translation>Z-Schalter</translation>
    </message>
    <message>
        <source>EVENT LIST</source>
        <translation>EVENT LIST</translation>
    </message>
    <message>
        <source>EVENT LIST: edit the recorded path as a list of positions.</source>
        <translation>EVENT LIST: den aufgenommenen Weg als Liste von Positionen bearbeiten.</translation>
    </message>
    <message>
        <source>3-D view</source>
        <translation>3-D-Ansicht</translation>
    </message>
    <message>
        <source>No sound is open yet.</source>
        <translation>Noch ist kein Klang offen.</translation>
    </message>
    <message>
        <source>The sound is at %1, %2, %3.</source>
        <translation>Der Klang ist bei %1, %2, %3.</translation>
    </message>
    <message>
        <source>LARGE</source>
        <translation>GROSS</translation>
    </message>
    <message>
        <source>MIDDLE</source>
        <translation>MITTEL</translation>
    </message>
    <message>
        <source>SMALL</source>
        <translation>KLEIN</translation>
    </message>
    <message>
        <source>SetDeviceAndViewport() failed!</source>
        <translation>SetDeviceAndViewport() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Clear() failed!</source>
        <translation>Clear() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Render() failed!</source>
        <translation>Render() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Update() failed!</source>
        <translation>Update() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Direct3DRMCreate() failed!</source>
        <translation>Direct3DRMCreate() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateFrame() failed!</source>
        <translation>CreateFrame() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateFrame() FAILED!</source>
        <translation>CreateFrame() FEHLGESCHLAGEN!</translation>
    </message>
    <message>
        <source>SetPosition() failed!</source>
        <translation>SetPosition() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>DirectDrawCreate() failed!</source>
        <translation>DirectDrawCreate() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetHWnd() failed!</source>
        <translation>SetHWnd() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateDeviceFromClipper() failed!</source>
        <translation>CreateDeviceFromClipper() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateViewport() failed!</source>
        <translation>CreateViewport() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetBack() failed!</source>
        <translation>SetBack() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetQuality failed!</source>
        <translation>SetQuality fehlgeschlagen!</translation>
    </message>
    <message>
        <source>設定場景物件錯誤會</source>
        <translation>Fehler beim Einrichten der Szenenobjekte</translation>
    </message>
    <message>
        <source>CreateLightRGB() failed!</source>
        <translation>CreateLightRGB() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>AddLight() failed!</source>
        <translation>AddLight() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateLightRGB failed!</source>
        <translation>CreateLightRGB fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Addlight() failed!</source>
        <translation>Addlight() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>LoadTexture() failed!</source>
        <translation>LoadTexture() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetOrientation() failed!</source>
        <translation>SetOrientation() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateMeshBuilder() failed!</source>
        <translation>CreateMeshBuilder() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Load() failed!</source>
        <translation>Load() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetColorRGB() failed!</source>
        <translation>SetColorRGB() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>SetQuality() failed!</source>
        <translation>SetQuality() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>CreateMesh() failed!</source>
        <translation>CreateMesh() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>AddVisual() failed!</source>
        <translation>AddVisual() fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Warning!! are you sure you want to change sound?</source>
        <translation>Achtung!! Wollen Sie den Klang wirklich wechseln?</translation>
    </message>
    <message>
        <source>A3D files (*.a3d) |*.a3d|</source>
        <translation>A3D-Dateien (*.a3d) |*.a3d|</translation>
    </message>
    <message>
        <source>Recording stopped: the path could not be written to %1.</source>
        <translation>Aufnahme beendet: Der Weg konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 gibt es schon.
Wollen Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>The path could not be saved to %1.</source>
        <translation>Der Weg konnte nicht unter %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Warning!! Are you Sure you want to reload a a3d file?</source>
        <translation>Achtung!! Wollen Sie wirklich eine a3d-Datei neu laden?</translation>
    </message>
    <message>
        <source>Click, or Space or Enter when focused.</source>
        <translation>Klicken, oder Leertaste oder Eingabe, wenn im Fokus.</translation>
    </message>
    <message>
        <source>Click or drag in the pad; the arrow keys move it one cell.</source>
        <translation>Im Feld klicken oder ziehen; die Pfeiltasten bewegen ihn um eine Zelle.</translation>
    </message>
    <message>
        <source>Its arrows or the wheel step it; Up and Down by one, Page Up and Page Down by ten.</source>
        <translation>Seine Pfeile oder das Mausrad ändern ihn; Auf und Ab um eins, Bild auf und Bild ab um zehn.</translation>
    </message>
    <message>
        <source>The switch beside it changes it.</source>
        <translation>Der Schalter daneben ändert ihn.</translation>
    </message>
    <message>
        <source>TOP: place the sound as seen from above, X across and Z down.</source>
        <translation>TOP: den Klang von oben gesehen setzen, X quer und Z nach unten.</translation>
    </message>
    <message>
        <source>FRONT: place the sound as seen from the front, X across and Y up.</source>
        <translation>FRONT: den Klang von vorn gesehen setzen, X quer und Y nach oben.</translation>
    </message>
    <message>
        <source>LEFT: place the sound as seen from the left, Y across and Z down.</source>
        <translation>LEFT: den Klang von links gesehen setzen, Y quer und Z nach unten.</translation>
    </message>
    <message>
        <source>OPEN: choose a sound file (WAV, AIFF, FLAC, Ogg) and hear it in space.</source>
        <translation>OPEN: eine Klangdatei (WAV, AIFF, FLAC, Ogg) wählen und im Raum hören.</translation>
    </message>
    <message>
        <source>EXIT: end Quorvel; Escape and the close box do the same.</source>
        <translation>EXIT: Quorvel beenden; Escape und das Schließfeld tun dasselbe.</translation>
    </message>
    <message>
        <source>RECORD: on, the position is recorded every 50 ms; off, it stops.
Available once a WAV file is open.</source>
        <translation>RECORD: an, wird die Position alle 50 ms aufgenommen; aus, endet die Aufnahme.
Verfügbar, sobald eine WAV-Datei offen ist.</translation>
    </message>
    <message>
        <source>Step X.</source>
        <translation>X ändern.</translation>
    </message>
    <message>
        <source>Step Y.</source>
        <translation>Y ändern.</translation>
    </message>
    <message>
        <source>Step Z.</source>
        <translation>Z ändern.</translation>
    </message>
    <message>
        <source>The recorded path has not been saved. Quit anyway?</source>
        <translation>Der aufgenommene Weg ist nicht gespeichert. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>The recorded path has not been saved. Load %1 anyway?</source>
        <translation>Der aufgenommene Weg ist nicht gespeichert. Trotzdem %1 laden?</translation>
    </message>
    <message>
        <source>The path of an earlier session could not be kept in %1; it stays in %2 until the next recording.</source>
        <translation>Der Weg einer früheren Sitzung konnte nicht in %1 aufbewahrt werden; er bleibt bis zur nächsten Aufnahme in %2.</translation>
    </message>
    <message>
        <source>The path of an earlier session was not saved. It has been kept as %1.</source>
        <translation>Der Weg einer früheren Sitzung war nicht gespeichert. Er wurde als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>As the sound system is configured</source>
        <translation>Wie das Klangsystem eingestellt ist</translation>
    </message>
    <message>
        <source>Headphones (HRTF)</source>
        <translation>Kopfhörer (HRTF)</translation>
    </message>
    <message>
        <source>Speakers</source>
        <translation>Lautsprecher</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Export sound…</source>
        <translation>Klang exportieren …</translation>
    </message>
    <message>
        <source>Headphones (HRTF) are not available (%1): the sound stays on speakers.</source>
        <translation>Kopfhörer (HRTF) sind nicht verfügbar (%1): Der Klang bleibt auf den Lautsprechern.</translation>
    </message>
    <message>
        <source>There is nothing to export: record a path or load one first.</source>
        <translation>Es gibt nichts zu exportieren: Nehmen Sie zuerst einen Weg auf oder laden Sie einen.</translation>
    </message>
    <message>
        <source>Export sound</source>
        <translation>Klang exportieren</translation>
    </message>
    <message>
        <source>Rendering %1…</source>
        <translation>%1 wird berechnet …</translation>
    </message>
    <message>
        <source>The sound could not be exported: %1</source>
        <translation>Der Klang konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quad</source>
        <translation>Quad</translation>
    </message>
    <message>
        <source>5.1 surround</source>
        <translation>5.1-Surround</translation>
    </message>
    <message>
        <source>7.1 surround</source>
        <translation>7.1-Surround</translation>
    </message>
    <message>
        <source>AmbiX, first order (4 channels)</source>
        <translation>AmbiX, erste Ordnung (4 Kanäle)</translation>
    </message>
    <message>
        <source>AmbiX, second order (9 channels)</source>
        <translation>AmbiX, zweite Ordnung (9 Kanäle)</translation>
    </message>
    <message>
        <source>AmbiX, third order (16 channels)</source>
        <translation>AmbiX, dritte Ordnung (16 Kanäle)</translation>
    </message>
    <message>
        <source>Headphones data set…</source>
        <translation>Kopfhörer-Datensatz …</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>Eingebaut</translation>
    </message>
    <message>
        <source>Glide between samples</source>
        <translation>Zwischen den Positionen gleiten</translation>
    </message>
    <message>
        <source>Export layout</source>
        <translation>Export-Kanäle</translation>
    </message>
    <message>
        <source>%1. The data set in force stays.</source>
        <translation>%1. Der bisherige Datensatz bleibt.</translation>
    </message>
    <message>
        <source>Headphones (HRTF): %1</source>
        <translation>Kopfhörer (HRTF): %1</translation>
    </message>
    <message>
        <source>Sounds (*.wav *.flac *.ogg *.opus *.aif *.aiff) |*.wav;*.flac;*.ogg;*.opus;*.aif;*.aiff|</source>
        <translation>Klänge (*.wav *.flac *.ogg *.opus *.aif *.aiff) |*.wav;*.flac;*.ogg;*.opus;*.aif;*.aiff|</translation>
    </message>
    <message>
        <source>%1 cannot be opened: its name holds a line break, which a recorded path cannot store.</source>
        <translation>%1 kann nicht geöffnet werden: Sein Name enthält einen Zeilenumbruch, den ein aufgenommener Pfad nicht speichern kann.</translation>
    </message>
    <message>
        <source>The recorded path has not been saved. Replace it?</source>
        <translation>Der aufgenommene Pfad wurde nicht gespeichert. Ersetzen?</translation>
    </message>
    <message>
        <source>Show path</source>
        <translation>Weg zeigen</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>Einmal</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Schleife</translation>
    </message>
    <message>
        <source>Back and forth</source>
        <translation>Hin und zurück</translation>
    </message>
    <message>
        <source>Half speed</source>
        <translation>Halbe Geschwindigkeit</translation>
    </message>
    <message>
        <source>Normal speed</source>
        <translation>Normale Geschwindigkeit</translation>
    </message>
    <message>
        <source>Double speed</source>
        <translation>Doppelte Geschwindigkeit</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
</context>
<context>
    <name>CSmoothDlg</name>
    <message>
        <source>Please enter an odd number.</source>
        <translation>Bitte eine ungerade Zahl eingeben.</translation>
    </message>
    <message>
        <source>Smooth with this window (Enter).</source>
        <translation>Mit diesem Fenster glätten (Eingabe).</translation>
    </message>
    <message>
        <source>Leave the path as it is (Escape).</source>
        <translation>Den Weg lassen, wie er ist (Escape).</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>How many samples each position is averaged over: an odd number from 3 to 41.</source>
        <translation>Über wie viele Abtastwerte jede Position gemittelt wird: eine ungerade Zahl von 3 bis 41.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Link to the renderer listening at HOST:PORT.</source>
        <translation>Mit dem Renderer verbinden, der auf HOST:PORT wartet.</translation>
    </message>
    <message>
        <source>With --link: drive the renderer&apos;s existing source ID instead of a new one.</source>
        <translation>Mit --link: die vorhandene Quelle ID des Renderers steuern statt einer neuen.</translation>
    </message>
    <message>
        <source>--link-source: &quot;%1&quot; is not a source id (a whole number from 1).</source>
        <translation>--link-source: „%1“ ist keine Quellnummer (eine ganze Zahl ab 1).</translation>
    </message>
    <message>
        <source>--link-source needs --link HOST:PORT.</source>
        <translation>--link-source braucht --link HOST:PORT.</translation>
    </message>
    <message>
        <source>Place one sound in 3-D space, hear it there and record how it moves.</source>
        <translation>Einen Klang in den 3-D-Raum setzen, ihn dort hören und aufnehmen, wie er sich bewegt.</translation>
    </message>
    <message>
        <source>A .wav sound to open, or an .a3d path to load.</source>
        <translation>Ein .wav-Klang zum Öffnen oder ein .a3d-Weg zum Laden.</translation>
    </message>
    <message>
        <source>Only one FILE can be given.</source>
        <translation>Es kann nur eine DATEI angegeben werden.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>Bounce the path in FILE.a3d to a WAV file, without a window, and exit.</source>
        <translation>Den Weg in FILE.a3d ohne Fenster in eine WAV-Datei berechnen und beenden.</translation>
    </message>
    <message>
        <source>The WAV file --render writes.</source>
        <translation>Die WAV-Datei, die --render schreibt.</translation>
    </message>
    <message>
        <source>Render for headphones (HRTF).</source>
        <translation>Für Kopfhörer berechnen (HRTF).</translation>
    </message>
    <message>
        <source>Render for speakers (stereo panning).</source>
        <translation>Für Lautsprecher berechnen (Stereo-Panorama).</translation>
    </message>
    <message>
        <source>The distance range: %1 (SMALL, the default), %2 or %3.</source>
        <translation>Der Entfernungsbereich: %1 (KLEIN, die Vorgabe), %2 oder %3.</translation>
    </message>
    <message>
        <source>The sample rate: %1 (the default) or %2.</source>
        <translation>Die Abtastrate: %1 (die Vorgabe) oder %2.</translation>
    </message>
    <message>
        <source>Keep PLAY&apos;s 50 ms steps instead of gliding between samples.</source>
        <translation>Die 50-ms-Schritte von PLAY beibehalten, statt zwischen den Positionen zu gleiten.</translation>
    </message>
    <message>
        <source>Write 32-bit float samples instead of 16-bit PCM.</source>
        <translation>32-Bit-Gleitkomma-Abtastwerte schreiben statt 16-Bit-PCM.</translation>
    </message>
    <message>
        <source>Show no progress on stderr.</source>
        <translation>Keinen Fortschritt auf stderr zeigen.</translation>
    </message>
    <message>
        <source>--%1 needs --render.</source>
        <translation>--%1 braucht --render.</translation>
    </message>
    <message>
        <source>--%1 can be given only once.</source>
        <translation>--%1 darf nur einmal angegeben werden.</translation>
    </message>
    <message>
        <source>--render takes no FILE: %1</source>
        <translation>--render nimmt keine FILE: %1</translation>
    </message>
    <message>
        <source>--render needs a path file.</source>
        <translation>--render braucht eine Wegdatei.</translation>
    </message>
    <message>
        <source>--render needs --output OUT.wav.</source>
        <translation>--render braucht --output OUT.wav.</translation>
    </message>
    <message>
        <source>Choose --headphones or --speakers, not both.</source>
        <translation>Wählen Sie --headphones oder --speakers, nicht beides.</translation>
    </message>
    <message>
        <source>--distance must be %1, %2 or %3, not %4.</source>
        <translation>--distance muss %1, %2 oder %3 sein, nicht %4.</translation>
    </message>
    <message>
        <source>--rate must be %1 or %2, not %3.</source>
        <translation>--rate muss %1 oder %2 sein, nicht %3.</translation>
    </message>
    <message>
        <source>Render for headphones with the head-related data set in FILE.sofa (implies --headphones).</source>
        <translation>Für Kopfhörer mit dem kopfbezogenen Datensatz in DATEI.sofa mischen (bedeutet --headphones).</translation>
    </message>
    <message>
        <source>The channel layout: stereo (the default), quad, 5.1, 7.1, or AmbiX Ambisonics of the first to third order: ambix1, ambix2, ambix3.</source>
        <translation>Die Kanalbelegung: stereo (Vorgabe), quad, 5.1, 7.1 oder AmbiX-Ambisonics erster bis dritter Ordnung: ambix1, ambix2, ambix3.</translation>
    </message>
    <message>
        <source>--hrtf needs a .sofa file.</source>
        <translation>--hrtf braucht eine .sofa-Datei.</translation>
    </message>
    <message>
        <source>--hrtf is for headphones: it cannot go with --speakers.</source>
        <translation>--hrtf ist für Kopfhörer: es geht nicht zusammen mit --speakers.</translation>
    </message>
    <message>
        <source>--layout must be stereo, quad, 5.1, 7.1, ambix1, ambix2 or ambix3, not %1.</source>
        <translation>--layout muss stereo, quad, 5.1, 7.1, ambix1, ambix2 oder ambix3 sein, nicht %1.</translation>
    </message>
    <message>
        <source>--%1 applies only to --layout stereo.</source>
        <translation>--%1 gilt nur für --layout stereo.</translation>
    </message>
    <message>
        <source>Play the path at half (0.5), normal (1, the default) or double (2) speed.</source>
        <translation>Den Weg mit halber (0.5), normaler (1, die Vorgabe) oder doppelter (2) Geschwindigkeit abspielen.</translation>
    </message>
    <message>
        <source>--speed must be 0.5, 1 or 2, not %1.</source>
        <translation>--speed muss 0.5, 1 oder 2 sein, nicht %1.</translation>
    </message>
</context>
<context>
    <name>LinkMapping</name>
    <message>
        <source>&quot;%1&quot; is not HOST:PORT</source>
        <translation>„%1“ ist nicht HOST:PORT</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no host</source>
        <translation>„%1“ nennt keinen Rechner</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a port number from %2 to %3</source>
        <translation>„%1“ ist keine Portnummer von %2 bis %3</translation>
    </message>
</context>
<context>
    <name>OneCopy</name>
    <message>
        <source>it did not answer</source>
        <translation>sie hat nicht geantwortet</translation>
    </message>
    <message>
        <source>it refused the request</source>
        <translation>sie hat die Anfrage abgelehnt</translation>
    </message>
    <message>
        <source>Quorvel is already running with the state folder %1, but %2.</source>
        <translation>Quorvel läuft schon mit dem Zustandsordner %1, aber %2.</translation>
    </message>
    <message>
        <source>%1 is not a lock file (it is a folder or a special file); remove it and start again.</source>
        <translation>%1 ist keine Sperrdatei (sondern ein Ordner oder eine Spezialdatei); entfernen Sie sie und starten Sie erneut.</translation>
    </message>
    <message>
        <source>Quorvel cannot make sure it runs only once with the state folder %1: %2.</source>
        <translation>Quorvel kann nicht sicherstellen, dass es mit dem Zustandsordner %1 nur einmal läuft: %2.</translation>
    </message>
    <message>
        <source>Quorvel cannot lock %1: %2.</source>
        <translation>Quorvel kann %1 nicht sperren: %2.</translation>
    </message>
    <message>
        <source>no folder of this user&apos;s alone holds the socket</source>
        <translation>kein Ordner allein dieses Benutzers kann den Socket aufnehmen</translation>
    </message>
    <message>
        <source>no folder of this user&apos;s alone holds its socket</source>
        <translation>kein Ordner allein dieses Benutzers kann ihren Socket aufnehmen</translation>
    </message>
    <message>
        <source>its socket %1 belongs to another user; nothing was handed to it</source>
        <translation>ihr Socket %1 gehört einem anderen Benutzer; ihr wurde nichts übergeben</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>RendererLink</name>
    <message>
        <source>linking to %1</source>
        <translation>verbinde mit %1</translation>
    </message>
    <message>
        <source>linked to %1</source>
        <translation>verbunden mit %1</translation>
    </message>
    <message>
        <source>link lost, retrying</source>
        <translation>Verbindung verloren, neuer Versuch</translation>
    </message>
    <message>
        <source>timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>the renderer closed the connection</source>
        <translation>der Renderer hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>Could not link to the renderer at %1: %2.</source>
        <translation>Keine Verbindung zum Renderer auf %1: %2.</translation>
    </message>
    <message>
        <source>The renderer at %1 sent more than 1 MB without ending a message; the link is closed.</source>
        <translation>Der Renderer auf %1 hat mehr als 1 MB ohne Nachrichtenende gesendet; die Verbindung ist getrennt.</translation>
    </message>
    <message>
        <source>The renderer at %1 sent a message that could not be read (%2); the link is closed.</source>
        <translation>Der Renderer auf %1 hat eine unlesbare Nachricht gesendet (%2); die Verbindung ist getrennt.</translation>
    </message>
    <message>
        <source>The renderer at %1 has no source %2; the link is closed.</source>
        <translation>Der Renderer auf %1 hat keine Quelle %2; die Verbindung ist getrennt.</translation>
    </message>
    <message>
        <source>Could not link to the renderer at %1: no answer within %2 s.</source>
        <translation>Keine Verbindung zum Renderer auf %1: keine Antwort innerhalb von %2 s.</translation>
    </message>
    <message>
        <source>no answer from %1</source>
        <translation>keine Antwort von %1</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Rechner konnte nicht gefunden werden</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>%1: no such file.</source>
        <translation>%1: keine solche Datei.</translation>
    </message>
    <message>
        <source>%1 cannot be read (permission denied).</source>
        <translation>%1 lässt sich nicht lesen (keine Berechtigung).</translation>
    </message>
    <message>
        <source>%1 is a folder; Quorvel opens a sound (.wav, .flac, .ogg, .opus, .aif, .aiff) or an .a3d path.</source>
        <translation>%1 ist ein Ordner; Quorvel öffnet einen Klang (.wav, .flac, .ogg, .opus, .aif, .aiff) oder einen .a3d-Weg.</translation>
    </message>
    <message>
        <source>%1 is neither a sound (.wav, .flac, .ogg, .opus, .aif, .aiff) nor an .a3d path; Quorvel opens only those.</source>
        <translation>%1 ist weder ein Klang (.wav, .flac, .ogg, .opus, .aif, .aiff) noch ein .a3d-Weg; Quorvel öffnet nur diese.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>quorvel: a graphical display is needed (none was found; is DISPLAY or WAYLAND_DISPLAY set?). quorvel --render works without one.</source>
        <translation>quorvel: Eine grafische Anzeige wird gebraucht (keine gefunden; ist DISPLAY oder WAYLAND_DISPLAY gesetzt?). quorvel --render geht auch ohne.</translation>
    </message>
</context>
</TS>
