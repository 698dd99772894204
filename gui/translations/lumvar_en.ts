<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Lumvar</name>
    <message>
        <source>请输入你想要查找的资源名字！</source>
        <translation>Please enter the name of what you are looking for!</translation>
    </message>
    <message>
        <source>亲爱的朋友！：</source>
        <translation>Dear friend!</translation>
    </message>
    <message>
        <source>搜索器正在努力搜索中，请稍等！</source>
        <translation>Searching hard, please wait!</translation>
    </message>
    <message>
        <source>亲，没有找到你想要的内容哦！</source>
        <translation>Sorry, nothing matching your search was found!</translation>
    </message>
    <message>
        <source>亲，已搜索完毕！  共找到  </source>
        <translation>Search complete!  Results:  </translation>
    </message>
    <message>
        <source>  个内容。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>亲，网站连接失败，请检查网络后重试！</source>
        <translation>Could not connect to the site. Please check your network and try again!</translation>
    </message>
    <message>
        <source>亲，网址无效，请检查设置后重试！</source>
        <translation>The address is invalid. Please check the settings and try again!</translation>
    </message>
    <message>
        <source>亲，网站页面已改变，找不到标记  </source>
        <translation>The site's page has changed: no marker  </translation>
    </message>
    <message>
        <source>  ，请检查站点定义！</source>
        <translation>  . Please check the site definition!</translation>
    </message>
    <message>
        <source>亲，网站返回了验证或拦截页面，请稍后重试或在浏览器中打开！</source>
        <translation>The site answered with a challenge or block page. Try again later or open it in a browser!</translation>
    </message>
    <message>
        <source>亲，网页编码与站点定义不符，请检查站点定义！</source>
        <translation>The page is not in the site definition's encoding. Please check the site definition!</translation>
    </message>
    <message>
        <source>搜索的站点：</source>
        <translation>Site searched: </translation>
    </message>
    <message>
        <source>站点定义有误</source>
        <translation>Site definition error</translation>
    </message>
    <message>
        <source>亲，网站返回了错误  </source>
        <translation>The site answered with error  </translation>
    </message>
    <message>
        <source>  ，请稍后重试！</source>
        <translation>. Please try again later!</translation>
    </message>
    <message>
        <source>（列表为上次的结果）</source>
        <translation> (the list shows the previous results)</translation>
    </message>
    <message>
        <source>检测到软件有新版本，请下载新版本使用！</source>
        <translation>A new version of this program is out. Please download and use the new version!</translation>
    </message>
    <message>
        <source>软件更新提示！</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>所选单行内容已经复制到剪贴板上啦！</source>
        <translation>The selected row has been copied to the clipboard!</translation>
    </message>
    <message>
        <source>所有内容已经复制到剪贴板上啦！</source>
        <translation>Everything has been copied to the clipboard!</translation>
    </message>
    <message>
        <source>友情提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>这个地址不是下载链接，为了安全没有打开哦！</source>
        <translation>This address is not a download link, so for safety it was not opened!</translation>
    </message>
    <message>
        <source>亲，已经交给下载工具啦！</source>
        <translation>Handed to the download tool!</translation>
    </message>
    <message>
        <source>亲，电脑上没有能打开这种链接的程序哦！</source>
        <translation>No program on this computer can open this kind of link! </translation>
    </message>
    <message>
        <source>亲，没能交给下载工具：</source>
        <translation>Could not hand the link to the download tool: </translation>
    </message>
    <message>
        <source>亲，这个链接没有交给下载工具：</source>
        <translation>This link was not handed to the download tool: </translation>
    </message>
    <message>
        <source>可以复制下载地址，再粘贴到下载工具里。</source>
        <translation>You can copy the download address and paste it into the download tool.</translation>
    </message>
    <message>
        <source>复制链接</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>复制真实地址</source>
        <translation>Copy real address</translation>
    </message>
    <message>
        <source>所选的下载地址已经复制到剪贴板上啦！</source>
        <translation>The selected download addresses have been copied to the clipboard!</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>保存下载地址</source>
        <translation>Save download addresses</translation>
    </message>
    <message>
        <source>亲，已保存  </source>
        <translation>Saved  </translation>
    </message>
    <message>
        <source>  个下载地址！</source>
        <translation>  download address(es)!</translation>
    </message>
    <message>
        <source>另有  </source>
        <translation>Another  </translation>
    </message>
    <message>
        <source>  个不是下载链接，没有保存。</source>
        <translation>  were no download links and were not saved.</translation>
    </message>
    <message>
        <source>亲，文件保存失败了：</source>
        <translation>Could not save the file: </translation>
    </message>
    <message>
        <source>搜索一下</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>使用说明：</source>
        <translation>How to use:</translation>
    </message>
    <message>
        <source>1.请在上方搜素框中输入你想要搜素的内容，在搜素结果上“双击”即可自动进入搜索详情页面</source>
        <translation>1. Type what you are looking for into the box above; double-click a search result to open its download links.</translation>
    </message>
    <message>
        <source>3.当前版本为 V1.0 更新日期：20160610</source>
        <translation>3. Current version V1.0, updated 20160610</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>资源</source>
        <translation>Resource</translation>
    </message>
    <message>
        <source>更新时间</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>迅雷地址</source>
        <translation>Download link</translation>
    </message>
    <message>
        <source>1.在搜素结果上“双击”即可自动启动迅雷下载（前提需要先打开迅雷），“右击”则可以将下载地址复制到剪贴板上</source>
        <translation>1. Double-click a row to start its download (open the download manager first); right-click to copy its address to the clipboard.</translation>
    </message>
    <message>
        <source>一键复制所有内容</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>搜索关键字</source>
        <translation>Search keyword</translation>
    </message>
    <message>
        <source>搜索结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>下载地址</source>
        <translation>Download addresses</translation>
    </message>
    <message>
        <source>亲，这里没有可以复制的下载地址哦！</source>
        <translation>There is no download address here to copy!</translation>
    </message>
    <message>
        <source>亲，正在交给下载工具，请稍等…</source>
        <translation>Handing the link to the download tool, please wait…</translation>
    </message>
    <message>
        <source>亲，正在交出的链接太多啦，请等一会儿再试！</source>
        <translation>Too many links are being handed on. Please wait a moment and try again!</translation>
    </message>
    <message>
        <source>亲，这个链接正在交给下载工具，请稍等！</source>
        <translation>This link is already being handed to the download tool, please wait!</translation>
    </message>
    <message>
        <source>下载工具没有及时回答，可能已经收下了这个链接，重试前请先看看下载工具里有没有。</source>
        <translation>The download tool did not answer in time and may have taken the link: check the download tool before trying again. </translation>
    </message>
    <message>
        <source>（页面过大或中途断开，只列出了收到的部分）</source>
        <translation> (the page was too large or broke off: only what arrived is listed)</translation>
    </message>
    <message>
        <source>原因：</source>
        <translation>Reason: </translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>详情：</source>
        <translation>Details: </translation>
    </message>
    <message>
        <source>对方拒绝了连接</source>
        <translation>the connection was refused</translation>
    </message>
    <message>
        <source>找不到网站的主机</source>
        <translation>the site's host was not found</translation>
    </message>
    <message>
        <source>等待超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>安全连接（TLS）失败</source>
        <translation>the secure connection (TLS) failed</translation>
    </message>
    <message>
        <source>代理服务器连接失败</source>
        <translation>the proxy connection failed</translation>
    </message>
    <message>
        <source>连接中途断开</source>
        <translation>the connection broke off</translation>
    </message>
    <message>
        <source>网页跳转太多或不被允许</source>
        <translation>too many or forbidden redirects</translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation>network error</translation>
    </message>
    <message>
        <source>网址无效，没有发送</source>
        <translation>invalid address, nothing sent</translation>
    </message>
    <message>
        <source>网站返回了错误  </source>
        <translation>the site answered with error  </translation>
    </message>
    <message>
        <source>筛选结果（名称、类型、资源）</source>
        <translation>Filter results (name, type, resource)</translation>
    </message>
    <message>
        <source>亲，筛选后显示  </source>
        <translation>Filter shows  </translation>
    </message>
    <message>
        <source>  个，共  </source>
        <translation>  of  </translation>
    </message>
    <message>
        <source>清除搜索记录</source>
        <translation>Clear search history</translation>
    </message>
    <message>
        <source>同一下载的其他标题：</source>
        <translation>Other titles of the same download:</translation>
    </message>
    <message>
        <source>（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>，按  </source>
        <translation>, by the  </translation>
    </message>
    <message>
        <source>  设置</source>
        <translation>  setting</translation>
    </message>
    <message>
        <source>系统默认程序</source>
        <translation>the system's handler</translation>
    </message>
    <message>
        <source>下载命令</source>
        <translation>the download command</translation>
    </message>
</context>
</TS>
