<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>qv::maker::TColorButton</name>
    <message>
        <source>Choose a colour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qv::maker::TEffectChooser</name>
    <message>
        <source>Cross-fade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pushes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slide in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slide out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagonal wipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boxes from a corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boxes from an edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Doors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shapes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circles from a corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clock hands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fans</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double clock hands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sweeps round a corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blinds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blinds opening from the middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagonal stripes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checkerboards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dissolves</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tiles in order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Squeezes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unfold from the middle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade through black or white</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wavy wipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ragged wipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft wipes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixelate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split slides</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quarter splits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grids of shapes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transitions used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The transitions the show picks from, grouped by kind. A checked group uses all its transitions; select one to see it played.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use every transition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>N&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use no transition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All of this &amp;kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use every transition of the selected kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None of this k&amp;ind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use no transition of the selected kind</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>qv::maker::TSettingsPanel</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name without its extension</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder the file is stored in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture width in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture height in pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment stored in the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File &amp;date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File date and time (2024-05-14 09:07)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Month of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hour of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minute of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second of the file date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date &amp;taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time taken (2024-05-14 09:07)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Year taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Month taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hour taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minute taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera maker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software that saved the picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure bias</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F-number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Widest aperture of the lens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ISO speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whether the flash fired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Metering mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing (always removed)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show&apos;s name: the start page&apos;s caption and the window title. Empty: &quot;Quorvex 幻灯播放&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text shown on the start page; leave it empty to show none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show a &amp;start page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On: the show opens on a start page with its title and buttons. Off: the slideshow starts at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start page offers &amp;browsing the pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the button that opens the picture browser (&quot;浏览&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start page offers &amp;exporting the files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the button that copies the stored files out (&quot;导出&quot;).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Seconds per picture:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How long each picture stays. &quot;By hand&quot;: the next picture comes only when the viewer asks for it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>By hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;huffle the pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays the pictures in a random order.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starts again after the last picture instead of stopping.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Music order:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the order of the list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shuffled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The order the music tracks are played in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Background colour:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The colour around pictures that do not fill the screen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Enlarge small pictures to the screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures smaller than the screen are enlarged to fill it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sm&amp;ooth scaling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scales pictures smoothly (slower); off: plain, sharper-edged scaling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transition preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected transition played over the first two pictures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Use transitions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changes pictures with the transitions checked below; off: the next picture simply replaces the last.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transition &amp;length:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longer transitions for larger numbers: each step adds 0.38 s to the 1.5 s of a transition (0.5 s for the cross-fade).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected picture with its caption, as the slideshow shows it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show a &amp;caption on each picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Writes the caption below over every picture of the slideshow.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inserts a value of the picture (its name, its dates, camera details) at the cursor.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Caption text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The caption: text and values of the picture such as ($C2), its file name. Use Insert to add a value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Text:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The caption&apos;s typeface.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Si&amp;ze:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The caption&apos;s size in points.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> pt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bold letters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ita&amp;lic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slanted letters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Underlined text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stri&amp;ke out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text struck through</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Style:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text c&amp;olour:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The colour of the caption&apos;s letters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soft s&amp;hadow and smooth letters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gives the letters a soft drop shadow and smooth edges.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text on a bo&amp;x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fills a box behind the caption with the box colour.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Box colou&amp;r:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The colour of the box behind the caption.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rou&amp;nded box corners</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounds the corners of the caption&apos;s box.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Position:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom centre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where on the picture the caption stands.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line ali&amp;gnment:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aligned right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the caption&apos;s lines line up with each other.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;across:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the caption this many pixels to the right (negative: to the left).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;down:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moves the caption this many pixels down (negative: up).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opacit&amp;y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How solid the caption is: 100 % fully opaque, lower values let the picture show through, 0 % invisible.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pictures and browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The colour around the picture in the picture browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Zoom when a picture opens:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual size (100 %)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shrink large pictures to fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit to the window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit the width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit the height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the last zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How large the browser shows a picture when it opens it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse &amp;wheel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous or next picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What turning the mouse wheel does in the browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Compress the stored files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes the show smaller; photos hardly shrink, as they are compressed already.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protect with a &amp;password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show asks for the password before it shows anything.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password the show asks for. It is not saved in the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Again:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The same password once more, to be sure it is typed right.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;ipher:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The cipher that locks the show&apos;s files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cipher &amp;mode:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Double chaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chaining (usual)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback, byte by byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output feedback, byte by byte</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each block on its own (weakest)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How the cipher chains the blocks of the files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays on any computer (&amp;larger)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays on any computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show carries everything it needs to play.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays only where Quorvex is i&amp;nstalled (smaller)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays only where Quorvex is installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The show holds only the player and the files; the computer it plays on needs Quorvex installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s per transition (the cross-fade %2 s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the order of the list (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top left (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Character %1 of the %2 cannot be stored in a show; please use other characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the password twice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type the password again to confirm it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>second entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passwords differ.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
