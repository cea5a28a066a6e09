<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
        <source>Reason: %1. Accepted: 8- or 16-bit PCM, mono or stereo, with the format chunk directly before the data.</source>
        <translation>Grund: %1. Angenommen werden 8- oder 16-Bit-PCM, mono oder stereo, mit dem Formatblock direkt vor den Daten.</translation>
    </message>
    <message>
        <source>A3D Tutorial</source>
        <translation>A3D Tutorial</translation>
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
        <source>Wave files (*.wav) |*.wav|</source>
        <translation>Wave-Dateien (*.wav) |*.wav|</translation>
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
        <source>OPEN: choose a WAV file (8- or 16-bit PCM) and hear it in space.</source>
        <translation>OPEN: eine WAV-Datei (8- oder 16-Bit-PCM) wählen und im Raum hören.</translation>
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
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>%1: no such file.</source>
        <translation>%1: keine solche Datei.</translation>
    </message>
    <message>
        <source>%1 is a folder; Quorvel opens a .wav sound or an .a3d path.</source>
        <translation>%1 ist ein Ordner; Quorvel öffnet einen .wav-Klang oder einen .a3d-Weg.</translation>
    </message>
    <message>
        <source>%1 is neither a .wav sound nor an .a3d path; Quorvel opens only those.</source>
        <translation>%1 ist weder ein .wav-Klang noch ein .a3d-Weg; Quorvel öffnet nur diese.</translation>
    </message>
    <message>
        <source>%1 cannot be read (permission denied).</source>
        <translation>%1 lässt sich nicht lesen (keine Berechtigung).</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>quorvel: a graphical display is needed (none was found; is DISPLAY or WAYLAND_DISPLAY set?). quorvel --render works without one.</source>
        <translation>quorvel: Eine grafische Anzeige wird gebraucht (keine gefunden; ist DISPLAY oder WAYLAND_DISPLAY gesetzt?). quorvel --render geht auch ohne.</translation>
    </message>
</context>
<context>
    <name>CLinkDlg</name>
    <message>
        <source>Enter the host name or address of the renderer.</source>
        <translation>Geben Sie den Rechnernamen oder die Adresse des Renderers ein.</translation>
    </message>
    <message>
        <source>Enter the metres per sound unit as a number above 0 and at most 1000.</source>
        <translation>Geben Sie die Meter je Klangeinheit als Zahl über 0 und höchstens 1000 ein.</translation>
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
</context>
<context>
    <name>CEventListDlg</name>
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
    <name>CQuorvelDlg</name>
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
    <name>CommandLine</name>
    <message>
        <source>Play the path at half (0.5), normal (1, the default) or double (2) speed.</source>
        <translation>Den Weg mit halber (0.5), normaler (1, die Vorgabe) oder doppelter (2) Geschwindigkeit abspielen.</translation>
    </message>
    <message>
        <source>--speed must be 0.5, 1 or 2, not %1.</source>
        <translation>--speed muss 0.5, 1 oder 2 sein, nicht %1.</translation>
    </message>
</context>
</TS>
