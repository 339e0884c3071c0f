<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>qv::maker::TMakerWindow</name>
    <message numerus="yes">
        <source>%n picture(s), %1</source>
        <translation>
            <numerusform>%n picture, %1</numerusform>
            <numerusform>%n pictures, %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cannot be shown</source>
        <translation>
            <numerusform>%n cannot be shown</numerusform>
            <numerusform>%n cannot be shown</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n track(s)</source>
        <translation>
            <numerusform>%n track</numerusform>
            <numerusform>%n tracks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The show %1 was made with %n picture(s).</source>
        <translation>
            <numerusform>The show %1 was made with %n picture.</numerusform>
            <numerusform>The show %1 was made with %n pictures.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Its music: %n track(s).</source>
        <translation>
            <numerusform>Its music: %n track.</numerusform>
            <numerusform>Its music: %n tracks.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>qv::maker</name>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
</context>
</TS>
