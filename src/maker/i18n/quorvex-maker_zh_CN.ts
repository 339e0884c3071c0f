<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>qv::maker</name>
    <message>
        <source>Music (*.mp3 *.wav *.wma *.ogg *.flac *.m4a)</source>
        <translation>音乐 (*.mp3 *.wav *.wma *.ogg *.flac *.m4a)</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n 字节</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>Its name has characters a show cannot store.</source>
        <translation>文件名中含有幻灯片无法存储的字符。</translation>
    </message>
    <message>
        <source>Its name is longer than a show can store.</source>
        <translation>文件名超出了幻灯片可存储的长度。</translation>
    </message>
    <message>
        <source>The player cannot show this file: it is not a picture it can decode.</source>
        <translation>播放器无法显示此文件：它不是播放器能解码的图片。</translation>
    </message>
    <message>
        <source>Quorvex Maker</source>
        <translation>Quorvex 幻灯片制作</translation>
    </message>
    <message>
        <source>The project has no pictures and no music.</source>
        <translation>项目中没有图片，也没有音乐。</translation>
    </message>
    <message>
        <source>%1: the name “%2” is longer than the %3 bytes a show can store.</source>
        <translation>%1：名称“%2”超出了幻灯片可存储的 %3 字节。</translation>
    </message>
    <message>
        <source>%1: the name “%2” has characters a show cannot store.</source>
        <translation>%1：名称“%2”中含有幻灯片无法存储的字符。</translation>
    </message>
    <message>
        <source>Two tracks have the same name “%1”: %2 and %3.</source>
        <translation>两首乐曲同名“%1”：%2 和 %3。</translation>
    </message>
    <message>
        <source>Two pictures have the same name “%1”: %2 and %3.</source>
        <translation>两张图片同名“%1”：%2 和 %3。</translation>
    </message>
    <message>
        <source>%1: the file is missing.</source>
        <translation>%1：文件不存在。</translation>
    </message>
    <message>
        <source>%1: the show this file is taken from is missing.</source>
        <translation>%1：该文件所在的幻灯片不存在。</translation>
    </message>
    <message>
        <source>Access denied: the show&apos;s password is wrong or missing.</source>
        <translation>访问被拒绝：该幻灯片的密码错误或未提供。</translation>
    </message>
    <message>
        <source>%1: access denied: the show&apos;s password is wrong or missing.</source>
        <translation>%1：访问被拒绝：该幻灯片的密码错误或未提供。</translation>
    </message>
    <message>
        <source>%1: %2 is not the same as when it was added.</source>
        <translation>%1：%2 与添加时不同。</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>None of the files is a picture or music file.</source>
        <translation>所有文件都不是图片或音乐文件。</translation>
    </message>
    <message>
        <source>There is not enough space on the disk for %1.</source>
        <translation>磁盘空间不足，无法存储 %1。</translation>
    </message>
    <message>
        <source>It was cancelled.</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <source>No portable runtime is installed (%1 is missing).</source>
        <translation>未安装便携运行环境（缺少 %1）。</translation>
    </message>
    <message>
        <source>%1 is not a portable runtime: %2</source>
        <translation>%1 不是便携运行环境：%2</translation>
    </message>
    <message>
        <source>The player %1 is missing.</source>
        <translation>播放器 %1 不存在。</translation>
    </message>
    <message>
        <source>%1: not a picture or music file.</source>
        <translation>%1：不是图片或音乐文件。</translation>
    </message>
    <message>
        <source>%1: a %2 picture that cannot be decoded.</source>
        <translation>%1：无法解码的 %2 图片。</translation>
    </message>
</context>
<context>
    <name>qv::maker::TColorButton</name>
    <message>
        <source>Choose a colour</source>
        <translation>选择颜色</translation>
    </message>
</context>
<context>
    <name>qv::maker::TEffectChooser</name>
    <message>
        <source>Cross-fade</source>
        <translation>交叉淡化</translation>
    </message>
    <message>
        <source>Wipes</source>
        <translation>擦除</translation>
    </message>
    <message>
        <source>Pushes</source>
        <translation>推入</translation>
    </message>
    <message>
        <source>Slide in</source>
        <translation>滑入</translation>
    </message>
    <message>
        <source>Slide out</source>
        <translation>滑出</translation>
    </message>
    <message>
        <source>Diagonal wipes</source>
        <translation>对角擦除</translation>
    </message>
    <message>
        <source>Boxes from a corner</source>
        <translation>从角落展开的方框</translation>
    </message>
    <message>
        <source>Boxes from an edge</source>
        <translation>从边缘展开的方框</translation>
    </message>
    <message>
        <source>Doors</source>
        <translation>对开门</translation>
    </message>
    <message>
        <source>Shapes</source>
        <translation>形状</translation>
    </message>
    <message>
        <source>Circles from a corner</source>
        <translation>从角落展开的圆</translation>
    </message>
    <message>
        <source>Clock hands</source>
        <translation>时钟指针</translation>
    </message>
    <message>
        <source>Fans</source>
        <translation>扇形</translation>
    </message>
    <message>
        <source>Double clock hands</source>
        <translation>双时钟指针</translation>
    </message>
    <message>
        <source>Sweeps round a corner</source>
        <translation>绕角扫过</translation>
    </message>
    <message>
        <source>Blinds</source>
        <translation>百叶窗</translation>
    </message>
    <message>
        <source>Blinds opening from the middle</source>
        <translation>从中间打开的百叶窗</translation>
    </message>
    <message>
        <source>Combs</source>
        <translation>梳状</translation>
    </message>
    <message>
        <source>Diagonal stripes</source>
        <translation>斜条纹</translation>
    </message>
    <message>
        <source>Checkerboards</source>
        <translation>棋盘格</translation>
    </message>
    <message>
        <source>Dissolves</source>
        <translation>溶解</translation>
    </message>
    <message>
        <source>Tiles in order</source>
        <translation>方块依次出现</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Squeezes</source>
        <translation>挤压</translation>
    </message>
    <message>
        <source>Unfold from the middle</source>
        <translation>从中间展开</translation>
    </message>
    <message>
        <source>Folds</source>
        <translation>折叠</translation>
    </message>
    <message>
        <source>Fade through black or white</source>
        <translation>经黑色或白色渐变</translation>
    </message>
    <message>
        <source>Wavy wipes</source>
        <translation>波浪擦除</translation>
    </message>
    <message>
        <source>Ragged wipes</source>
        <translation>参差擦除</translation>
    </message>
    <message>
        <source>Soft wipes</source>
        <translation>柔边擦除</translation>
    </message>
    <message>
        <source>Pixelate</source>
        <translation>像素化</translation>
    </message>
    <message>
        <source>Split slides</source>
        <translation>分裂滑动</translation>
    </message>
    <message>
        <source>Quarter splits</source>
        <translation>四分裂开</translation>
    </message>
    <message>
        <source>Grids of shapes</source>
        <translation>形状网格</translation>
    </message>
    <message>
        <source>Other effects</source>
        <translation>其他效果</translation>
    </message>
    <message>
        <source>Transitions used</source>
        <translation>使用的转场效果</translation>
    </message>
    <message>
        <source>The transitions the show picks from, grouped by kind. A checked group uses all its transitions; select one to see it played.</source>
        <translation>幻灯片从中选用的转场效果，按类别分组。勾选一个类别即使用其中全部效果；选中某个效果即可预览。</translation>
    </message>
    <message>
        <source>&amp;All</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>Use every transition</source>
        <translation>使用全部转场效果</translation>
    </message>
    <message>
        <source>N&amp;one</source>
        <translation>全不选(&amp;O)</translation>
    </message>
    <message>
        <source>Use no transition</source>
        <translation>不使用任何转场效果</translation>
    </message>
    <message>
        <source>All of this &amp;kind</source>
        <translation>全选此类(&amp;K)</translation>
    </message>
    <message>
        <source>Use every transition of the selected kind</source>
        <translation>使用所选类别的全部转场效果</translation>
    </message>
    <message>
        <source>None of this k&amp;ind</source>
        <translation>此类全不选(&amp;I)</translation>
    </message>
    <message>
        <source>Use no transition of the selected kind</source>
        <translation>不使用所选类别的任何转场效果</translation>
    </message>
</context>
<context>
    <name>qv::maker::TMakeJob</name>
    <message>
        <source>an unknown failure</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>qv::maker::TMakerWindow</name>
    <message>
        <source>Make show</source>
        <translation>制作幻灯片</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>Quorvex projects (*.qvproj)</source>
        <translation>Quorvex 幻灯片项目 (*.qvproj)</translation>
    </message>
    <message>
        <source>Save project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Open show</source>
        <translation>打开幻灯片</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>The show %1 is protected by a password:</source>
        <translation>幻灯片 %1 受密码保护，请输入密码:</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>未保存的更改</translation>
    </message>
    <message>
        <source>The project %1 has changes that are not saved. Save them?</source>
        <translation>项目 %1 有尚未保存的更改。是否保存？</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Show made</source>
        <translation>幻灯片已制作完成</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>Play the new show</source>
        <translation>播放新制作的幻灯片</translation>
    </message>
    <message>
        <source>Show the new show in its folder</source>
        <translation>在文件夹中显示新制作的幻灯片</translation>
    </message>
    <message>
        <source>The show %1 could not be started.</source>
        <translation>无法启动幻灯片 %1。</translation>
    </message>
    <message>
        <source>the preview show cannot be read</source>
        <translation>无法读取预览用的幻灯片</translation>
    </message>
    <message>
        <source>Adding %1</source>
        <translation>正在添加 %1</translation>
    </message>
    <message>
        <source>Add files</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>An unknown failure.</source>
        <translation>发生未知错误。</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>The pictures of the show in their order. Drag to reorder, drop files or folders here to add them, Delete removes the selected.</source>
        <translation>幻灯片中的图片，按播放顺序排列。拖动可调整顺序，将文件或文件夹拖放到此处即可添加，按 Delete 键移除所选图片。</translation>
    </message>
    <message>
        <source>Some files were not added</source>
        <translation>部分文件未添加</translation>
    </message>
    <message>
        <source>&amp;Music</source>
        <translation>音乐(&amp;M)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>The music played during the show, in this order.</source>
        <translation>幻灯片播放时按此顺序播放的音乐。</translation>
    </message>
    <message>
        <source>Add…</source>
        <translation>添加…</translation>
    </message>
    <message>
        <source>Add music files</source>
        <translation>添加音乐文件</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Remove the selected tracks</source>
        <translation>移除所选曲目</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Move the selected track up</source>
        <translation>将所选曲目上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>Move the selected track down</source>
        <translation>将所选曲目下移</translation>
    </message>
    <message>
        <source>Add music</source>
        <translation>添加音乐</translation>
    </message>
    <message>
        <source>Settings of the show</source>
        <translation>幻灯片设置</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Pictures and their size</source>
        <translation>图片及其大小</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <source>Start a new project</source>
        <translation>新建一个项目</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>打开(&amp;O)…</translation>
    </message>
    <message>
        <source>Open a project</source>
        <translation>打开一个项目</translation>
    </message>
    <message>
        <source>Open &amp;show…</source>
        <translation>打开幻灯片(&amp;S)…</translation>
    </message>
    <message>
        <source>Open an existing show to change it</source>
        <translation>打开已有的幻灯片进行修改</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save the project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Save &amp;as…</source>
        <translation>另存为(&amp;A)…</translation>
    </message>
    <message>
        <source>Save the project under another name</source>
        <translation>以其他名称保存项目</translation>
    </message>
    <message>
        <source>&amp;Make show…</source>
        <translation>制作幻灯片(&amp;M)…</translation>
    </message>
    <message>
        <source>Make the show file</source>
        <translation>生成幻灯片文件</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>Close the maker</source>
        <translation>关闭幻灯片制作程序</translation>
    </message>
    <message>
        <source>Add &amp;pictures…</source>
        <translation>添加图片(&amp;P)…</translation>
    </message>
    <message>
        <source>Add picture files</source>
        <translation>添加图片文件</translation>
    </message>
    <message>
        <source>Add pictures</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>Add &amp;folder…</source>
        <translation>添加文件夹(&amp;F)…</translation>
    </message>
    <message>
        <source>Add every picture of a folder</source>
        <translation>添加文件夹中的所有图片</translation>
    </message>
    <message>
        <source>Add folder</source>
        <translation>添加文件夹</translation>
    </message>
    <message>
        <source>Add m&amp;usic…</source>
        <translation>添加音乐(&amp;U)…</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>移除(&amp;R)</translation>
    </message>
    <message>
        <source>Remove the selected pictures</source>
        <translation>移除所选图片</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>Select every picture</source>
        <translation>选择所有图片</translation>
    </message>
    <message>
        <source>Sort by &amp;name</source>
        <translation>按名称排序(&amp;N)</translation>
    </message>
    <message>
        <source>Sort the pictures by name</source>
        <translation>按名称对图片排序</translation>
    </message>
    <message>
        <source>Sort by &amp;date taken</source>
        <translation>按拍摄日期排序(&amp;D)</translation>
    </message>
    <message>
        <source>Sort the pictures by the date they were taken</source>
        <translation>按拍摄日期对图片排序</translation>
    </message>
    <message>
        <source>Re&amp;verse order</source>
        <translation>倒序排列(&amp;V)</translation>
    </message>
    <message>
        <source>Reverse the pictures&apos; order</source>
        <translation>颠倒图片的顺序</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>预览(&amp;P)</translation>
    </message>
    <message>
        <source>Play the show as it is now, from the selected picture</source>
        <translation>按当前设置从所选图片开始播放幻灯片</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>幻灯片(&amp;S)</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>主工具栏</translation>
    </message>
    <message>
        <source>Main toolbar</source>
        <translation>主工具栏</translation>
    </message>
    <message>
        <source>%1[*] — Quorvex Maker</source>
        <translation>%1[*] — Quorvex 幻灯片制作</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s), %1</source>
        <translation>
            <numerusform>%n 张图片，%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cannot be shown</source>
        <translation>
            <numerusform>%n 张无法显示</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n track(s)</source>
        <translation>
            <numerusform>%n 首曲目</numerusform>
        </translation>
    </message>
    <message>
        <source>The project %1 cannot be opened: %2</source>
        <translation>无法打开项目 %1：%2</translation>
    </message>
    <message>
        <source>The project cannot be saved as %1: %2</source>
        <translation>无法将项目保存为 %1：%2</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>A show is being made. Cancel it first.</source>
        <translation>正在制作幻灯片，请先取消制作。</translation>
    </message>
    <message>
        <source>not a music file</source>
        <translation>不是音乐文件</translation>
    </message>
    <message>
        <source>The show needs a password.</source>
        <translation>幻灯片需要设置密码。</translation>
    </message>
    <message>
        <source>The show cannot be made yet:</source>
        <translation>暂时无法制作幻灯片：</translation>
    </message>
    <message>
        <source>Making %1</source>
        <translation>正在制作 %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Progress of making the show</source>
        <translation>幻灯片制作进度</translation>
    </message>
    <message>
        <source>Slideshow</source>
        <translation>幻灯片</translation>
    </message>
    <message>
        <source>The show %1 could not be made: %2</source>
        <translation>无法制作幻灯片 %1：%2</translation>
    </message>
    <message>
        <source>Not stored:</source>
        <translation>未存入的文件：</translation>
    </message>
    <message>
        <source>It is a thin show: it plays where Quorvex is installed.</source>
        <translation>这是精简幻灯片：仅在装有 Quorvex 的电脑上播放。</translation>
    </message>
    <message>
        <source>The password does not open %1.</source>
        <translation>该密码无法打开 %1。</translation>
    </message>
    <message>
        <source>The show %1 cannot be opened: %2</source>
        <translation>无法打开幻灯片 %1：%2</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>There is no picture to show.</source>
        <translation>没有可显示的图片。</translation>
    </message>
    <message>
        <source>No temporary folder: %1</source>
        <translation>无法创建临时文件夹：%1</translation>
    </message>
    <message>
        <source>Preparing the preview…</source>
        <translation>正在准备预览…</translation>
    </message>
    <message>
        <source>Progress of preparing the preview</source>
        <translation>预览准备进度</translation>
    </message>
    <message numerus="yes">
        <source>The show %1 was made with %n picture(s).</source>
        <translation>
            <numerusform>幻灯片 %1 已制作完成，共 %n 张图片。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Its music: %n track(s).</source>
        <translation>
            <numerusform>音乐：%n 首曲目。</numerusform>
        </translation>
    </message>
    <message>
        <source>Make a thin show instead? It plays only where Quorvex is installed.</source>
        <translation>改为制作精简幻灯片吗？它仅在装有 Quorvex 的电脑上播放。</translation>
    </message>
    <message>
        <source>&amp;Export video…</source>
        <translation>导出视频(&amp;E)…</translation>
    </message>
    <message>
        <source>Make the show into a video file</source>
        <translation>将幻灯片制作成视频文件</translation>
    </message>
    <message>
        <source>Set &amp;motion…</source>
        <translation>设置运动(&amp;M)…</translation>
    </message>
    <message>
        <source>Choose how the selected picture pans and zooms</source>
        <translation>选择所选图片如何平移和缩放</translation>
    </message>
    <message>
        <source>Set motion</source>
        <translation>设置运动</translation>
    </message>
    <message>
        <source>The picture %1 cannot be read.</source>
        <translation>无法读取图片 %1。</translation>
    </message>
</context>
<context>
    <name>qv::maker::TMotionCanvas</name>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
</context>
<context>
    <name>qv::maker::TMotionDialog</name>
    <message>
        <source>Set motion</source>
        <translation>设置运动</translation>
    </message>
    <message>
        <source>Drag the rectangles to choose what the screen shows when the picture appears (Start) and when it goes (End); drag a corner to zoom.</source>
        <translation>拖动矩形，选择图片出现时（开始）和离开时（结束）屏幕显示的部分；拖动角可缩放。</translation>
    </message>
    <message>
        <source>Picture with the start and end of its move</source>
        <translation>图片及其运动的开始和结束</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>播放(&amp;P)</translation>
    </message>
    <message>
        <source>Plays the move at the speed of the show.</source>
        <translation>按幻灯片的速度播放运动。</translation>
    </message>
    <message>
        <source>&amp;Automatic</source>
        <translation>自动(&amp;A)</translation>
    </message>
    <message>
        <source>Goes back to the move the show chooses by itself.</source>
        <translation>恢复为幻灯片自动选择的运动。</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>停止(&amp;S)</translation>
    </message>
</context>
<context>
    <name>qv::maker::TPictureModel</name>
    <message>
        <source>The file is missing.</source>
        <translation>文件不存在。</translation>
    </message>
    <message>
        <source>From the show %1</source>
        <translation>来自幻灯片 %1</translation>
    </message>
    <message>
        <source>Not stored: %1</source>
        <translation>不会存入幻灯片：%1</translation>
    </message>
</context>
<context>
    <name>qv::maker::TSettingsPanel</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>File name without its extension</source>
        <translation>不含扩展名的文件名</translation>
    </message>
    <message>
        <source>Folder the file is stored in</source>
        <translation>文件所在的文件夹</translation>
    </message>
    <message>
        <source>Picture width in pixels</source>
        <translation>图片宽度（像素）</translation>
    </message>
    <message>
        <source>Picture height in pixels</source>
        <translation>图片高度（像素）</translation>
    </message>
    <message>
        <source>Comment stored in the picture</source>
        <translation>图片中保存的注释</translation>
    </message>
    <message>
        <source>File &amp;date</source>
        <translation>文件日期(&amp;D)</translation>
    </message>
    <message>
        <source>File date and time (2024-05-14 09:07)</source>
        <translation>文件日期和时间（2024-05-14 09:07）</translation>
    </message>
    <message>
        <source>Year of the file date</source>
        <translation>文件日期的年份</translation>
    </message>
    <message>
        <source>Month of the file date</source>
        <translation>文件日期的月份</translation>
    </message>
    <message>
        <source>Day of the file date</source>
        <translation>文件日期的日</translation>
    </message>
    <message>
        <source>Hour of the file date</source>
        <translation>文件时间的小时</translation>
    </message>
    <message>
        <source>Minute of the file date</source>
        <translation>文件时间的分钟</translation>
    </message>
    <message>
        <source>Second of the file date</source>
        <translation>文件时间的秒</translation>
    </message>
    <message>
        <source>Date &amp;taken</source>
        <translation>拍摄日期(&amp;T)</translation>
    </message>
    <message>
        <source>Date and time taken (2024-05-14 09:07)</source>
        <translation>拍摄日期和时间（2024-05-14 09:07）</translation>
    </message>
    <message>
        <source>Year taken</source>
        <translation>拍摄年份</translation>
    </message>
    <message>
        <source>Month taken</source>
        <translation>拍摄月份</translation>
    </message>
    <message>
        <source>Day taken</source>
        <translation>拍摄日期的日</translation>
    </message>
    <message>
        <source>Hour taken</source>
        <translation>拍摄时间的小时</translation>
    </message>
    <message>
        <source>Minute taken</source>
        <translation>拍摄时间的分钟</translation>
    </message>
    <message>
        <source>Second taken</source>
        <translation>拍摄时间的秒</translation>
    </message>
    <message>
        <source>&amp;Camera</source>
        <translation>相机(&amp;C)</translation>
    </message>
    <message>
        <source>Camera maker</source>
        <translation>相机品牌</translation>
    </message>
    <message>
        <source>Camera model</source>
        <translation>相机型号</translation>
    </message>
    <message>
        <source>Software that saved the picture</source>
        <translation>保存图片的软件</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>曝光时间</translation>
    </message>
    <message>
        <source>Exposure program</source>
        <translation>曝光程序</translation>
    </message>
    <message>
        <source>Exposure bias</source>
        <translation>曝光偏差</translation>
    </message>
    <message>
        <source>F-number</source>
        <translation>F 数</translation>
    </message>
    <message>
        <source>Widest aperture of the lens</source>
        <translation>镜头最大光圈</translation>
    </message>
    <message>
        <source>ISO speed</source>
        <translation>ISO 速率</translation>
    </message>
    <message>
        <source>Whether the flash fired</source>
        <translation>闪光灯是否闪光</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>焦距</translation>
    </message>
    <message>
        <source>Metering mode</source>
        <translation>测光模式</translation>
    </message>
    <message>
        <source>Nothing (always removed)</source>
        <translation>无（始终移除）</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>幻灯片</translation>
    </message>
    <message>
        <source>&amp;Title:</source>
        <translation>标题(&amp;T):</translation>
    </message>
    <message>
        <source>The show&apos;s name: the start page&apos;s caption and the window title. Empty: &quot;Quorvex 幻灯播放&quot;.</source>
        <translation>幻灯片的名称，用作开始页的标题和窗口标题。留空则为“Quorvex 幻灯播放”。</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>说明(&amp;D):</translation>
    </message>
    <message>
        <source>Text shown on the start page; leave it empty to show none.</source>
        <translation>显示在开始页上的文字；留空则不显示。</translation>
    </message>
    <message>
        <source>Show a &amp;start page</source>
        <translation>显示开始页(&amp;S)</translation>
    </message>
    <message>
        <source>On: the show opens on a start page with its title and buttons. Off: the slideshow starts at once.</source>
        <translation>勾选：幻灯片先显示带标题和按钮的开始页。不勾选：立即开始幻灯播放。</translation>
    </message>
    <message>
        <source>Start page offers &amp;browsing the pictures</source>
        <translation>开始页提供浏览图片(&amp;B)</translation>
    </message>
    <message>
        <source>Shows the button that opens the picture browser (&quot;浏览&quot;).</source>
        <translation>显示打开图片浏览器的按钮（“浏览”）。</translation>
    </message>
    <message>
        <source>Start page offers &amp;exporting the files</source>
        <translation>开始页提供导出文件(&amp;E)</translation>
    </message>
    <message>
        <source>Shows the button that copies the stored files out (&quot;导出&quot;).</source>
        <translation>显示将存储的文件复制出来的按钮（“导出”）。</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>&amp;Seconds per picture:</source>
        <translation>每张图片显示(&amp;S):</translation>
    </message>
    <message>
        <source>How long each picture stays. &quot;By hand&quot;: the next picture comes only when the viewer asks for it.</source>
        <translation>每张图片停留的时间。“手动”：只有观看者要求时才显示下一张图片。</translation>
    </message>
    <message>
        <source>By hand</source>
        <translation>手动</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>S&amp;huffle the pictures</source>
        <translation>随机播放图片(&amp;H)</translation>
    </message>
    <message>
        <source>Plays the pictures in a random order.</source>
        <translation>按随机顺序播放图片。</translation>
    </message>
    <message>
        <source>&amp;Repeat</source>
        <translation>循环播放(&amp;R)</translation>
    </message>
    <message>
        <source>Starts again after the last picture instead of stopping.</source>
        <translation>播放完最后一张图片后从头开始，而不是停止。</translation>
    </message>
    <message>
        <source>&amp;Music order:</source>
        <translation>音乐顺序(&amp;M):</translation>
    </message>
    <message>
        <source>In the order of the list</source>
        <translation>按列表顺序</translation>
    </message>
    <message>
        <source>Shuffled</source>
        <translation>随机</translation>
    </message>
    <message>
        <source>The order the music tracks are played in.</source>
        <translation>音乐曲目的播放顺序。</translation>
    </message>
    <message>
        <source>&amp;Background colour:</source>
        <translation>背景颜色(&amp;B):</translation>
    </message>
    <message>
        <source>The colour around pictures that do not fill the screen.</source>
        <translation>图片未铺满屏幕时四周的颜色。</translation>
    </message>
    <message>
        <source>&amp;Enlarge small pictures to the screen</source>
        <translation>将小图片放大到全屏(&amp;E)</translation>
    </message>
    <message>
        <source>Pictures smaller than the screen are enlarged to fill it.</source>
        <translation>比屏幕小的图片会放大到充满屏幕。</translation>
    </message>
    <message>
        <source>Sm&amp;ooth scaling</source>
        <translation>平滑缩放(&amp;O)</translation>
    </message>
    <message>
        <source>Scales pictures smoothly (slower); off: plain, sharper-edged scaling.</source>
        <translation>平滑地缩放图片（较慢）；不勾选：简单缩放，边缘更锐利。</translation>
    </message>
    <message>
        <source>Transition preview</source>
        <translation>转场预览</translation>
    </message>
    <message>
        <source>The selected transition played over the first two pictures.</source>
        <translation>用前两张图片演示所选的转场效果。</translation>
    </message>
    <message>
        <source>Transitions</source>
        <translation>转场</translation>
    </message>
    <message>
        <source>&amp;Use transitions</source>
        <translation>使用转场效果(&amp;U)</translation>
    </message>
    <message>
        <source>Changes pictures with the transitions checked below; off: the next picture simply replaces the last.</source>
        <translation>用下面勾选的转场效果切换图片；不勾选：下一张图片直接取代上一张。</translation>
    </message>
    <message>
        <source>Transition &amp;length:</source>
        <translation>转场时长(&amp;L):</translation>
    </message>
    <message>
        <source>Longer transitions for larger numbers: each step adds 0.38 s to the 1.5 s of a transition (0.5 s for the cross-fade).</source>
        <translation>数值越大，转场越长：在每次转场 1.5 秒（交叉淡化为 0.5 秒）的基础上，每加一级增加 0.38 秒。</translation>
    </message>
    <message>
        <source>Caption preview</source>
        <translation>字幕预览</translation>
    </message>
    <message>
        <source>The selected picture with its caption, as the slideshow shows it.</source>
        <translation>所选图片及其字幕，与幻灯播放时显示的一样。</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>字幕</translation>
    </message>
    <message>
        <source>Show a &amp;caption on each picture</source>
        <translation>在每张图片上显示字幕(&amp;C)</translation>
    </message>
    <message>
        <source>Writes the caption below over every picture of the slideshow.</source>
        <translation>在幻灯播放的每张图片上显示下面设置的字幕。</translation>
    </message>
    <message>
        <source>Insert a value</source>
        <translation>插入图片信息</translation>
    </message>
    <message>
        <source>Inserts a value of the picture (its name, its dates, camera details) at the cursor.</source>
        <translation>在光标处插入图片的信息（名称、日期、相机参数）。</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>插入(&amp;I)</translation>
    </message>
    <message>
        <source>Caption text</source>
        <translation>字幕文字</translation>
    </message>
    <message>
        <source>&amp;Text:</source>
        <translation>文字(&amp;T):</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>字体(&amp;F):</translation>
    </message>
    <message>
        <source>The caption&apos;s typeface.</source>
        <translation>字幕的字体。</translation>
    </message>
    <message>
        <source>Si&amp;ze:</source>
        <translation>字号(&amp;Z):</translation>
    </message>
    <message>
        <source>The caption&apos;s size in points.</source>
        <translation>字幕的大小，单位为磅。</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> 磅</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>粗体(&amp;B)</translation>
    </message>
    <message>
        <source>Bold letters</source>
        <translation>粗体文字</translation>
    </message>
    <message>
        <source>Ita&amp;lic</source>
        <translation>斜体(&amp;L)</translation>
    </message>
    <message>
        <source>Slanted letters</source>
        <translation>倾斜的文字</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>下划线(&amp;U)</translation>
    </message>
    <message>
        <source>Underlined text</source>
        <translation>给文字加下划线</translation>
    </message>
    <message>
        <source>Stri&amp;ke out</source>
        <translation>删除线(&amp;K)</translation>
    </message>
    <message>
        <source>Text struck through</source>
        <translation>给文字加删除线</translation>
    </message>
    <message>
        <source>Style:</source>
        <translation>样式:</translation>
    </message>
    <message>
        <source>Text c&amp;olour:</source>
        <translation>文字颜色(&amp;O):</translation>
    </message>
    <message>
        <source>The colour of the caption&apos;s letters.</source>
        <translation>字幕文字的颜色。</translation>
    </message>
    <message>
        <source>Soft s&amp;hadow and smooth letters</source>
        <translation>柔和阴影与平滑字形(&amp;H)</translation>
    </message>
    <message>
        <source>Gives the letters a soft drop shadow and smooth edges.</source>
        <translation>为文字加上柔和的投影，并使边缘平滑。</translation>
    </message>
    <message>
        <source>Text on a bo&amp;x</source>
        <translation>文字加底框(&amp;X)</translation>
    </message>
    <message>
        <source>Fills a box behind the caption with the box colour.</source>
        <translation>在字幕后面用底框颜色填充一个方框。</translation>
    </message>
    <message>
        <source>Box colou&amp;r:</source>
        <translation>底框颜色(&amp;R):</translation>
    </message>
    <message>
        <source>The colour of the box behind the caption.</source>
        <translation>字幕后面底框的颜色。</translation>
    </message>
    <message>
        <source>Rou&amp;nded box corners</source>
        <translation>底框圆角(&amp;N)</translation>
    </message>
    <message>
        <source>Rounds the corners of the caption&apos;s box.</source>
        <translation>把字幕底框的四角做成圆角。</translation>
    </message>
    <message>
        <source>&amp;Position:</source>
        <translation>位置(&amp;P):</translation>
    </message>
    <message>
        <source>Top left</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>Top centre</source>
        <translation>顶部居中</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>正中</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>Bottom centre</source>
        <translation>底部居中</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>Where on the picture the caption stands.</source>
        <translation>字幕在图片上的位置。</translation>
    </message>
    <message>
        <source>Line ali&amp;gnment:</source>
        <translation>行对齐(&amp;G):</translation>
    </message>
    <message>
        <source>Aligned left</source>
        <translation>左对齐</translation>
    </message>
    <message>
        <source>Centred</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Aligned right</source>
        <translation>右对齐</translation>
    </message>
    <message>
        <source>How the caption&apos;s lines line up with each other.</source>
        <translation>字幕各行之间的对齐方式。</translation>
    </message>
    <message>
        <source>Move &amp;across:</source>
        <translation>水平移动(&amp;A):</translation>
    </message>
    <message>
        <source>Moves the caption this many pixels to the right (negative: to the left).</source>
        <translation>将字幕向右移动的像素数（负数：向左）。</translation>
    </message>
    <message>
        <source>Move &amp;down:</source>
        <translation>垂直移动(&amp;D):</translation>
    </message>
    <message>
        <source>Moves the caption this many pixels down (negative: up).</source>
        <translation>将字幕向下移动的像素数（负数：向上）。</translation>
    </message>
    <message>
        <source>Opacit&amp;y:</source>
        <translation>不透明度(&amp;Y):</translation>
    </message>
    <message>
        <source>How solid the caption is: 100 % fully opaque, lower values let the picture show through, 0 % invisible.</source>
        <translation>字幕的不透明程度：100% 完全不透明，数值越小越能透出下面的图片，0% 完全看不见。</translation>
    </message>
    <message>
        <source> %</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Pictures and browser</source>
        <translation>图片与浏览</translation>
    </message>
    <message>
        <source>The colour around the picture in the picture browser.</source>
        <translation>图片浏览器中图片四周的颜色。</translation>
    </message>
    <message>
        <source>&amp;Zoom when a picture opens:</source>
        <translation>打开图片时的缩放(&amp;Z):</translation>
    </message>
    <message>
        <source>Actual size (100 %)</source>
        <translation>实际大小（100%）</translation>
    </message>
    <message>
        <source>Shrink large pictures to fit</source>
        <translation>缩小大图片以适应窗口</translation>
    </message>
    <message>
        <source>Fit to the window</source>
        <translation>适应窗口</translation>
    </message>
    <message>
        <source>Fit the width</source>
        <translation>适应宽度</translation>
    </message>
    <message>
        <source>Fit the height</source>
        <translation>适应高度</translation>
    </message>
    <message>
        <source>Keep the last zoom</source>
        <translation>保持上次的缩放</translation>
    </message>
    <message>
        <source>How large the browser shows a picture when it opens it.</source>
        <translation>浏览器打开图片时显示的大小。</translation>
    </message>
    <message>
        <source>Mouse &amp;wheel:</source>
        <translation>鼠标滚轮(&amp;W):</translation>
    </message>
    <message>
        <source>Previous or next picture</source>
        <translation>上一张或下一张图片</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>滚动</translation>
    </message>
    <message>
        <source>What turning the mouse wheel does in the browser.</source>
        <translation>在浏览器中转动鼠标滚轮的作用。</translation>
    </message>
    <message>
        <source>Show file</source>
        <translation>幻灯片文件</translation>
    </message>
    <message>
        <source>&amp;Compress the stored files</source>
        <translation>压缩存储的文件(&amp;C)</translation>
    </message>
    <message>
        <source>Makes the show smaller; photos hardly shrink, as they are compressed already.</source>
        <translation>使幻灯片文件更小；照片本身已经压缩过，几乎不会变小。</translation>
    </message>
    <message>
        <source>Protect with a &amp;password</source>
        <translation>用密码保护(&amp;P)</translation>
    </message>
    <message>
        <source>The show asks for the password before it shows anything.</source>
        <translation>幻灯片在显示任何内容之前先要求输入密码。</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>密码(&amp;W):</translation>
    </message>
    <message>
        <source>The password the show asks for. It is not saved in the project.</source>
        <translation>幻灯片要求输入的密码。密码不会保存在项目中。</translation>
    </message>
    <message>
        <source>&amp;Again:</source>
        <translation>确认密码(&amp;A):</translation>
    </message>
    <message>
        <source>The same password once more, to be sure it is typed right.</source>
        <translation>再输入一次同样的密码，以确保没有输错。</translation>
    </message>
    <message>
        <source>Password problem</source>
        <translation>密码问题</translation>
    </message>
    <message>
        <source>C&amp;ipher:</source>
        <translation>加密算法(&amp;I):</translation>
    </message>
    <message>
        <source>The cipher that locks the show&apos;s files.</source>
        <translation>用来加密幻灯片中文件的算法。</translation>
    </message>
    <message>
        <source>Cipher &amp;mode:</source>
        <translation>加密模式(&amp;M):</translation>
    </message>
    <message>
        <source>Double chaining</source>
        <translation>双重分组链接</translation>
    </message>
    <message>
        <source>Chaining (usual)</source>
        <translation>分组链接（常用）</translation>
    </message>
    <message>
        <source>Feedback, byte by byte</source>
        <translation>密文反馈，逐字节</translation>
    </message>
    <message>
        <source>Output feedback, byte by byte</source>
        <translation>输出反馈，逐字节</translation>
    </message>
    <message>
        <source>Each block on its own (weakest)</source>
        <translation>各块单独加密（最弱）</translation>
    </message>
    <message>
        <source>How the cipher chains the blocks of the files.</source>
        <translation>加密算法如何串联文件的各个数据块。</translation>
    </message>
    <message>
        <source>Plays on any computer (&amp;larger)</source>
        <translation>可在任何电脑上播放（较大）(&amp;L)</translation>
    </message>
    <message>
        <source>Plays on any computer</source>
        <translation>可在任何电脑上播放</translation>
    </message>
    <message>
        <source>The show carries everything it needs to play.</source>
        <translation>幻灯片自带播放所需的一切。</translation>
    </message>
    <message>
        <source>Plays only where Quorvex is i&amp;nstalled (smaller)</source>
        <translation>仅在装有 Quorvex 的电脑上播放（较小）(&amp;N)</translation>
    </message>
    <message>
        <source>Plays only where Quorvex is installed</source>
        <translation>仅在装有 Quorvex 的电脑上播放</translation>
    </message>
    <message>
        <source>The show holds only the player and the files; the computer it plays on needs Quorvex installed.</source>
        <translation>幻灯片只包含播放器和文件；播放它的电脑需要安装 Quorvex。</translation>
    </message>
    <message>
        <source>Plays:</source>
        <translation>播放环境:</translation>
    </message>
    <message>
        <source>%1 s per transition (the cross-fade %2 s)</source>
        <translation>每次转场 %1 秒（交叉淡化 %2 秒）</translation>
    </message>
    <message>
        <source>In the order of the list (%1)</source>
        <translation>按列表顺序（%1）</translation>
    </message>
    <message>
        <source>Top left (%1)</source>
        <translation>左上（%1）</translation>
    </message>
    <message>
        <source>Other (%1)</source>
        <translation>其他（%1）</translation>
    </message>
    <message>
        <source>Scroll (%1)</source>
        <translation>滚动（%1）</translation>
    </message>
    <message>
        <source>Mode %1</source>
        <translation>模式 %1</translation>
    </message>
    <message>
        <source>Type the password twice.</source>
        <translation>请输入两次密码。</translation>
    </message>
    <message>
        <source>Type the password again to confirm it.</source>
        <translation>请再次输入密码以确认。</translation>
    </message>
    <message>
        <source>The two passwords differ.</source>
        <translation>两次输入的密码不一致。</translation>
    </message>
    <message>
        <source>The caption: text and values of the picture such as ($C1), its file name. Use Insert to add a value.</source>
        <translation>字幕内容：文字以及图片的信息，如 ($C1)，即文件名。用“插入”添加信息。</translation>
    </message>
    <message>
        <source>The password has characters a show cannot store (at %1). Please use Chinese, ASCII or pinyin letters.</source>
        <translation>密码中含有幻灯片无法存储的字符（位置：%1）。请使用中文、ASCII 字符或拼音字母。</translation>
    </message>
    <message>
        <source>The second entry has characters a show cannot store (at %1). Please use Chinese, ASCII or pinyin letters.</source>
        <translation>第二次输入的密码中含有幻灯片无法存储的字符（位置：%1）。请使用中文、ASCII 字符或拼音字母。</translation>
    </message>
    <message>
        <source>Pan and zoom preview</source>
        <translation>平移和缩放预览</translation>
    </message>
    <message>
        <source>The selected picture as the slideshow moves it.</source>
        <translation>所选图片在幻灯片中的运动效果。</translation>
    </message>
    <message>
        <source>Mo&amp;tion:</source>
        <translation>运动(&amp;T):</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Gentle pan and zoom</source>
        <translation>轻缓平移和缩放</translation>
    </message>
    <message>
        <source>Off: every picture stands still. Gentle pan and zoom: each picture moves slowly while it is on the screen.</source>
        <translation>关闭：每张图片静止不动。轻缓平移和缩放：每张图片在屏幕上时缓慢移动。</translation>
    </message>
</context>
<context>
    <name>qv::maker::TVideoExportDialog</name>
    <message>
        <source>Phones and the web — 1080p MP4</source>
        <translation>手机和网页 — 1080p MP4</translation>
    </message>
    <message>
        <source>TV — 2160p MP4</source>
        <translation>电视 — 2160p MP4</translation>
    </message>
    <message>
        <source>Small — 720p MP4</source>
        <translation>小文件 — 720p MP4</translation>
    </message>
    <message>
        <source>WebM</source>
        <translation>WebM</translation>
    </message>
    <message>
        <source>Export video</source>
        <translation>导出视频</translation>
    </message>
    <message>
        <source>Size and format</source>
        <translation>尺寸和格式</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>时长：</translation>
    </message>
    <message>
        <source>File size:</source>
        <translation>文件大小：</translation>
    </message>
    <message>
        <source>Export…</source>
        <translation>导出…</translation>
    </message>
    <message>
        <source>Choose where to save the video</source>
        <translation>选择视频的保存位置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>about %1</source>
        <translation>约 %1</translation>
    </message>
</context>
<context>
    <name>qv::maker::TVideoExportRunner</name>
    <message>
        <source>Export video</source>
        <translation>导出视频</translation>
    </message>
    <message>
        <source>WebM video (*.webm)</source>
        <translation>WebM 视频 (*.webm)</translation>
    </message>
    <message>
        <source>MP4 video (*.mp4)</source>
        <translation>MP4 视频 (*.mp4)</translation>
    </message>
    <message>
        <source>Video made</source>
        <translation>视频已制作完成</translation>
    </message>
    <message>
        <source>Play the video</source>
        <translation>播放视频</translation>
    </message>
    <message>
        <source>Show the video in its folder</source>
        <translation>在文件夹中显示视频</translation>
    </message>
    <message>
        <source>No video player opened %1.</source>
        <translation>没有视频播放器能打开 %1。</translation>
    </message>
    <message>
        <source>There is no picture to make a video of.</source>
        <translation>没有可以制作成视频的图片。</translation>
    </message>
    <message>
        <source>No temporary folder: %1</source>
        <translation>无法创建临时文件夹：%1</translation>
    </message>
    <message>
        <source>the show made for the video cannot be read</source>
        <translation>无法读取为视频制作的幻灯片</translation>
    </message>
    <message>
        <source>Preparing %1</source>
        <translation>正在准备 %1</translation>
    </message>
    <message>
        <source>Progress of the video</source>
        <translation>视频导出进度</translation>
    </message>
    <message>
        <source>Time left: estimating…</source>
        <translation>剩余时间：正在估算…</translation>
    </message>
    <message>
        <source>Time left: %1</source>
        <translation>剩余时间：%1</translation>
    </message>
    <message>
        <source>Frame %1 of %2</source>
        <translation>第 %1 帧，共 %2 帧</translation>
    </message>
    <message>
        <source>The video %1 was made: %2, %3.</source>
        <translation>视频 %1 已制作完成：%2，%3。</translation>
    </message>
    <message>
        <source>The video cannot be written in %1: the folder is missing or cannot be written to.</source>
        <translation>无法将视频写入 %1：该文件夹不存在或无法写入。</translation>
    </message>
    <message>
        <source>The video %1 could not be made: %2</source>
        <translation>无法制作视频 %1：%2</translation>
    </message>
    <message>
        <source>Save video</source>
        <translation>保存视频</translation>
    </message>
    <message>
        <source>Preparing the video…</source>
        <translation>正在准备视频…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Progress of preparing the video</source>
        <translation>视频准备进度</translation>
    </message>
</context>
</TS>
