<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A test fixture, not a translation of the program: a handful of German messages that the
     window and batch tests load to see the interface follow the user's language. -->
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>WindowMain</name>
    <message>
        <source>Displays this help and exits.</source>
        <translation>Zeigt diese Hilfe und endet.</translation>
    </message>
</context>
<context>
    <name>BatchMain</name>
    <message>
        <source>--skip-translated and --retranslate exclude each other</source>
        <translation>--skip-translated und --retranslate schließen einander aus</translation>
    </message>
</context>
</TS>
