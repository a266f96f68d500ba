<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>oru</name>
    <message>
        <source>凭证页面设置</source>
        <translation>Voucher Page Setup</translation>
    </message>
    <message>
        <source>设置方案：</source>
        <translation>Scheme:</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>凭证</source>
        <translation>Voucher</translation>
    </message>
    <message>
        <source>分录</source>
        <translation>Entries</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Fonts</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Titles</translation>
    </message>
    <message>
        <source>凭证：</source>
        <translation>Voucher title:</translation>
    </message>
    <message>
        <source>参考信息：</source>
        <translation>Reference:</translation>
    </message>
    <message>
        <source>业务日期：</source>
        <translation>Transaction date:</translation>
    </message>
    <message>
        <source>结算方式：</source>
        <translation>Settlement method:</translation>
    </message>
    <message>
        <source>结算号：</source>
        <translation>Settlement no.:</translation>
    </message>
    <message>
        <source>审核人：</source>
        <translation>Checked by:</translation>
    </message>
    <message>
        <source>过账人：</source>
        <translation>Posted by:</translation>
    </message>
    <message>
        <source>出纳：</source>
        <translation>Cashier:</translation>
    </message>
    <message>
        <source>币别：</source>
        <translation>Currency:</translation>
    </message>
    <message>
        <source>核准：</source>
        <translation>Approved by:</translation>
    </message>
    <message>
        <source>凭证字：</source>
        <translation>Voucher type:</translation>
    </message>
    <message>
        <source>凭证号：</source>
        <translation>Voucher no.:</translation>
    </message>
    <message>
        <source>附件数：</source>
        <translation>Attachments:</translation>
    </message>
    <message>
        <source>凭证序号：</source>
        <translation>Serial no.:</translation>
    </message>
    <message>
        <source>制单人：</source>
        <translation>Prepared by:</translation>
    </message>
    <message>
        <source>经办：</source>
        <translation>Handled by:</translation>
    </message>
    <message>
        <source>往来业务：</source>
        <translation>Current account:</translation>
    </message>
    <message>
        <source>批注：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>会计期间：</source>
        <translation>Accounting period:</translation>
    </message>
    <message>
        <source>日期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>调整期间：</source>
        <translation>Adjustment period:</translation>
    </message>
    <message>
        <source>调整期间</source>
        <translation>Adjustment period</translation>
    </message>
    <message>
        <source>摘要：</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>科目：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>汇率：</source>
        <translation>Exchange rate:</translation>
    </message>
    <message>
        <source>原币：</source>
        <translation>Original amount:</translation>
    </message>
    <message>
        <source>借方：</source>
        <translation>Debit:</translation>
    </message>
    <message>
        <source>贷方：</source>
        <translation>Credit:</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>单价：</source>
        <translation>Unit price:</translation>
    </message>
    <message>
        <source>数量：</source>
        <translation>Quantity:</translation>
    </message>
    <message>
        <source>合计：</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>栏目高度</source>
        <translation>Row heights</translation>
    </message>
    <message>
        <source>标题栏：</source>
        <translation>Title row:</translation>
    </message>
    <message>
        <source>分录：</source>
        <translation>Entry row:</translation>
    </message>
    <message>
        <source>合计栏：</source>
        <translation>Total row:</translation>
    </message>
    <message>
        <source>页边距</source>
        <translation>Margins</translation>
    </message>
    <message>
        <source>上边距：</source>
        <translation>Top:</translation>
    </message>
    <message>
        <source>下边距：</source>
        <translation>Bottom:</translation>
    </message>
    <message>
        <source>左边距：</source>
        <translation>Left:</translation>
    </message>
    <message>
        <source>右边距：</source>
        <translation>Right:</translation>
    </message>
    <message>
        <source>栏目宽度</source>
        <translation>Column widths</translation>
    </message>
    <message>
        <source>摘要栏：</source>
        <translation>Description column:</translation>
    </message>
    <message>
        <source>科目栏：</source>
        <translation>Account column:</translation>
    </message>
    <message>
        <source>币别/单位：</source>
        <translation>Currency/Unit:</translation>
    </message>
    <message>
        <source>汇率/单价：</source>
        <translation>Rate/Unit price:</translation>
    </message>
    <message>
        <source>原币/数量：</source>
        <translation>Original amount/Quantity:</translation>
    </message>
    <message>
        <source>借方栏：</source>
        <translation>Debit column:</translation>
    </message>
    <message>
        <source>贷方栏：</source>
        <translation>Credit column:</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>厘米</source>
        <translation>Centimetres</translation>
    </message>
    <message>
        <source>英寸</source>
        <translation>Inches</translation>
    </message>
    <message>
        <source>象素</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>人民币大写合计</source>
        <translation>Total in words (RMB)</translation>
    </message>
    <message>
        <source>不显示</source>
        <translation>Do not show</translation>
    </message>
    <message>
        <source>简化显示</source>
        <translation>Simplified form</translation>
    </message>
    <message>
        <source>标准显示</source>
        <translation>Standard form</translation>
    </message>
    <message>
        <source>打印外币</source>
        <translation>Foreign currency</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>不打印</source>
        <translation>Do not print</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>打印数量</source>
        <translation>Quantities</translation>
    </message>
    <message>
        <source>每张凭证打印分录数：</source>
        <translation>Number of entries printed per voucher:</translation>
    </message>
    <message>
        <source>凭证头字体</source>
        <translation>Voucher header font</translation>
    </message>
    <message>
        <source>分录标题文本</source>
        <translation>Entry title font</translation>
    </message>
    <message>
        <source>分录内容字体</source>
        <translation>Entry text font</translation>
    </message>
    <message>
        <source>分录数字字体</source>
        <translation>Entry amount font</translation>
    </message>
    <message>
        <source>宋体11pt</source>
        <translation>SimSun 11pt</translation>
    </message>
    <message>
        <source>凭证背景颜色</source>
        <translation>Voucher background</translation>
    </message>
    <message>
        <source>活动单元背景</source>
        <translation>Active cell background</translation>
    </message>
    <message>
        <source>凭证栏目背景</source>
        <translation>Column title background</translation>
    </message>
    <message>
        <source>凭证头文字</source>
        <translation>Voucher header text</translation>
    </message>
    <message>
        <source>分录背景</source>
        <translation>Entry background</translation>
    </message>
    <message>
        <source>分录文字</source>
        <translation>Entry text</translation>
    </message>
    <message>
        <source>凭证体背景</source>
        <translation>Voucher body background</translation>
    </message>
    <message>
        <source>合计栏文字</source>
        <translation>Total row text</translation>
    </message>
    <message>
        <source>负数颜色</source>
        <translation>Negative numbers</translation>
    </message>
    <message>
        <source>小数位</source>
        <translation>Decimal places</translation>
    </message>
    <message>
        <source>千分位</source>
        <translation>Thousands separator</translation>
    </message>
    <message>
        <source>数字分隔</source>
        <translation>Digit separators</translation>
    </message>
    <message>
        <source>保存页面设置</source>
        <translation>Save Page Setup</translation>
    </message>
    <message>
        <source>设置名称</source>
        <translation>Scheme name</translation>
    </message>
    <message>
        <source>请不要输入无效字符 &apos;</source>
        <translation>Please do not enter the invalid character &apos;</translation>
    </message>
    <message>
        <source>缺省设置</source>
        <translation>Default settings</translation>
    </message>
    <message>
        <source>记账凭证</source>
        <translation>Accounting Voucher</translation>
    </message>
    <message>
        <source>摘要</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>科目</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>币别</source>
        <translation>Currency</translation>
    </message>
    <message>
        <source>汇率</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>原币</source>
        <translation>Foreign amount</translation>
    </message>
    <message>
        <source>借方</source>
        <translation>Debit</translation>
    </message>
    <message>
        <source>贷方</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>单价</source>
        <translation>Unit price</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>第%1页/共%2页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>接下页</source>
        <translation>Continued on the next page</translation>
    </message>
    <message>
        <source>凭证打印预览</source>
        <translation>Voucher print preview</translation>
    </message>
    <message>
        <source>页面设置</source>
        <translation>Page Setup</translation>
    </message>
    <message>
        <source>第%1页：</source>
        <translation>Page %1: </translation>
    </message>
    <message>
        <source>%1 的文字“%2”放不下，印作“%3”；加宽 %4 可印出全文</source>
        <translation>The text &quot;%2&quot; of %1 does not fit and is printed as &quot;%3&quot;; widen %4 to print it whole</translation>
    </message>
    <message>
        <source>%1 的值“%2”放不下，不能完整打印，凭证未打印；请加宽 %3</source>
        <translation>The value &quot;%2&quot; of %1 does not fit and cannot be printed whole, so the voucher is not printed; widen %3</translation>
    </message>
    <message>
        <source>借贷不平衡：借方合计 %1，贷方合计 %2；凭证照样打印</source>
        <translation>The voucher does not balance: debit total %1, credit total %2; it is printed all the same</translation>
    </message>
    <message>
        <source>%1 的长度超过 %2 个字符</source>
        <translation>%1 is longer than %2 characters</translation>
    </message>
    <message>
        <source>%1 的值 %2 无法按原样存入方案</source>
        <translation>The value %2 of %1 cannot be kept exactly in a scheme</translation>
    </message>
    <message>
        <source>存储的表“%1”无法读取；方案未保存，以保留其中已存的方案</source>
        <translation>The stored table &quot;%1&quot; cannot be read; the scheme is not saved, so that the schemes stored there are kept</translation>
    </message>
    <message>
        <source>表“%1”中没有列“%2”</source>
        <translation>The table &quot;%1&quot; has no column &quot;%2&quot;</translation>
    </message>
    <message>
        <source>本版本中没有页面设置对话框</source>
        <translation>The page-setup dialog is not available in this build</translation>
    </message>
    <message>
        <source>本版本中没有这项功能</source>
        <translation>This function is not available in this build</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它不是 SQLite 数据库</source>
        <translation>%1 is not a profile store: it is not an SQLite database</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它不是普通文件</source>
        <translation>%1 is not a profile store: it is not a regular file</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它是其他程序的 SQLite 数据库</source>
        <translation>%1 is not a profile store: it is an SQLite database of another program</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>read</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>written</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>opened</translation>
    </message>
    <message>
        <source>创建</source>
        <translation>created</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>prepared</translation>
    </message>
    <message>
        <source>锁定以写入</source>
        <translation>locked for writing</translation>
    </message>
    <message>
        <source>名称“%1”含有不成对的 UTF-16 代理项，不能用作节名</source>
        <translation>The name &quot;%1&quot; holds a UTF-16 surrogate without its partner and cannot name a section</translation>
    </message>
    <message>
        <source>无法从 TavBase.ClientBase 读取当前用户：%1</source>
        <translation>The current user could not be read from TavBase.ClientBase: %1</translation>
    </message>
    <message>
        <source>无法保存“%2”中的节“%1”：此对象没有加载它</source>
        <translation>The section &quot;%1&quot; of &quot;%2&quot; cannot be saved: it was not loaded by this object</translation>
    </message>
    <message>
        <source>无法创建用户配置存储 %1（%2）</source>
        <translation>The profile store %1 could not be created (%2)</translation>
    </message>
    <message>
        <source>无法创建用户配置存储的文件夹 %1（%2）</source>
        <translation>The folder %1 of the profile store could not be created (%2)</translation>
    </message>
    <message>
        <source>无法打开用户配置存储 %1（%2）</source>
        <translation>The profile store %1 could not be opened (%2)</translation>
    </message>
    <message>
        <source>没有可回滚的事务</source>
        <translation>There is no open transaction to roll back</translation>
    </message>
    <message>
        <source>没有可提交的事务</source>
        <translation>There is no open transaction to commit</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的事务中还有一个加入的单元未结束，不能提交</source>
        <translation>The transaction on the profile store %1 cannot be committed while a unit joined inside it is open</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的事务已经打开</source>
        <translation>A transaction on the profile store %1 is already open</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的只读事务不能保存</source>
        <translation>A read-only transaction on the profile store %1 cannot save</translation>
    </message>
    <message>
        <source>服务器上的用户配置存储需要模块 %1（PostgreSQL 后端），它无法载入：%2</source>
        <translation>A profile store on a server needs the module %1 (the PostgreSQL backend), which cannot be loaded: %2</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏（%2）</source>
        <translation>The profile store %1 is damaged (%2)</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：没有结构版本</source>
        <translation>The profile store %1 is damaged: it has no schema version</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：缺少版本计数器</source>
        <translation>The profile store %1 is damaged: its version counter is missing</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”的字段“%3”的值不符合其类型 %4</source>
        <translation>The profile store %1 is damaged: the value of the field &quot;%3&quot; of the table &quot;%2&quot; does not fit its type %4</translation>
    </message>
    <message>
        <source>用户配置存储 %1 无法%2（%3）</source>
        <translation>The profile store %1 could not be %2 (%3)</translation>
    </message>
    <message>
        <source>用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本</source>
        <translation>The profile store %1 has schema version %2; this program reads versions up to %3</translation>
    </message>
    <message>
        <source>用户配置存储 %1 被另一个进程锁定，无法%2（%3，代码 %4）</source>
        <translation>The profile store %1 is locked by another process and could not be %2 (%3, code %4)</translation>
    </message>
    <message>
        <source>节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3</source>
        <translation>The name &quot;%1&quot; in the section &quot;%2&quot; holds a UTF-16 surrogate without its partner and cannot be saved to %3</translation>
    </message>
    <message>
        <source>节“%2”的条目“%1”不是表，无法保存到 %3</source>
        <translation>The entry &quot;%1&quot; of the section &quot;%2&quot; is not a table and cannot be saved to %3</translation>
    </message>
    <message>
        <source>表“%2”的字段“%1”存有类型为 %3 的值，无法保存到 %4</source>
        <translation>The field &quot;%1&quot; of the table &quot;%2&quot; holds a value of type %3, which cannot be saved to %4</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效</source>
        <translation>The profile store %1 is damaged: the %3 value %4 of %2 is not valid</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”无法读取（%3）</source>
        <translation>The profile store %1 is damaged: the table &quot;%2&quot; cannot be read (%3)</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行</source>
        <translation>The profile store %1 is damaged: the table &quot;%2&quot; should have %3 rows but has %4</translation>
    </message>
    <message>
        <source>用户配置存储 %1 的版本计数器已用尽</source>
        <translation>The profile store %1 has used up its version counter</translation>
    </message>
    <message>
        <source>用户配置存储 %1 含有本程序不创建的对象 %2（%3），不能使用</source>
        <translation>The profile store %1 holds the object %2 (%3), which this program does not create; the store is not used</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：缺少 %2</source>
        <translation>The profile store %1 is damaged: %2 is missing</translation>
    </message>
    <message>
        <source>用户配置存储 %1 未通过完整性检查（%2），不能使用</source>
        <translation>The profile store %1 failed its integrity check (%2) and is not used</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接已断开，无法%2（%3）</source>
        <translation>The connection to the profile store %1 was lost; it could not be %2 (%3)</translation>
    </message>
    <message>
        <source>用户配置存储的位置不是有效的 PostgreSQL 连接串（%1）</source>
        <translation>The profile store location is not a valid PostgreSQL connection string (%1)</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它的模式 ordwen 属于别的程序</source>
        <translation>%1 is not a profile store: its schema ordwen belongs to another program</translation>
    </message>
    <message>
        <source>数据库 %1 中还没有版本 %2 的用户配置存储，而此角色无权创建它；请先运行 ordwen-store init</source>
        <translation>The database %1 holds no profile store of version %2, and this role may not create one; run ordwen-store init first</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接已断开，打开的事务已经失去，其中的写入都没有保存</source>
        <translation>The connection to the profile store %1 was lost; the open transaction is gone and none of its writes were stored</translation>
    </message>
    <message>
        <source>用户配置存储 %1 不存在</source>
        <translation>The profile store %1 does not exist</translation>
    </message>
    <message>
        <source>%1 不是服务器上的用户配置存储；文件在第一次使用时建立</source>
        <translation>%1 is not a profile store on a server; a file becomes a store when it is first used</translation>
    </message>
    <message>
        <source>不能把用户配置存储 %1 复制到它自己</source>
        <translation>The profile store %1 cannot be copied onto itself</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接在提交保存时断开，无法确定节“%2”是否已保存（%3）</source>
        <translation>The connection to the profile store %1 was lost while a save was committed; whether the section &quot;%2&quot; was stored is not known (%3)</translation>
    </message>
    <message>
        <source>%1边距（%2 mm）落在打印机不能打印的边框（%3 mm）之内</source>
        <translation>the %1 margin (%2 mm) is inside the printer&apos;s unprintable border (%3 mm)</translation>
    </message>
    <message>
        <source>左</source>
        <translation>left</translation>
    </message>
    <message>
        <source>上</source>
        <translation>top</translation>
    </message>
    <message>
        <source>右</source>
        <translation>right</translation>
    </message>
    <message>
        <source>下</source>
        <translation>bottom</translation>
    </message>
    <message>
        <source>%1：文件大于 %2 字节</source>
        <translation>%1: the file is larger than %2 bytes</translation>
    </message>
    <message>
        <source>不能为图片建立文件夹：%1</source>
        <translation>cannot create a folder for the pictures: %1</translation>
    </message>
    <message>
        <source>不能为打印作业建立临时文件夹：%1</source>
        <translation>cannot create a temporary folder for the print job: %1</translation>
    </message>
    <message>
        <source>不能从用户配置存储 %1 读取缺省方案</source>
        <translation>the default scheme cannot be read from the store %1</translation>
    </message>
    <message>
        <source>不能写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>不能建立文件夹 %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>不能按这个布局准备打印：%1（错误 %2）</source>
        <translation>the layout cannot be prepared for printing: %1 (error %2)</translation>
    </message>
    <message>
        <source>不能读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>不能连接显示器 %1；没有窗口，凭证写入文件</source>
        <translation>the display %1 cannot be reached; without a window the voucher goes to files</translation>
    </message>
    <message>
        <source>仍然打印吗？</source>
        <translation>Print it all the same?</translation>
    </message>
    <message>
        <source>作业 %1-%2 在队列中等候：打印机“%1”已停止%3；打印机重新启动后才会打印</source>
        <translation>the job %1-%2 is queued, but the printer &quot;%1&quot; is stopped%3; it prints once the printer is started again</translation>
    </message>
    <message>
        <source>凭证（连同边距 %1 × %2 mm）放不下纸张 %3：%4；纸张以外的部分打印不出来</source>
        <translation>the voucher (%1 × %2 mm with its margins) does not fit the paper %3: %4; what lies outside the paper is not printed</translation>
    </message>
    <message>
        <source>宽出 %1 mm</source>
        <translation>%1 mm too wide</translation>
    </message>
    <message>
        <source>高出 %1 mm</source>
        <translation>%1 mm too tall</translation>
    </message>
    <message>
        <source>对话框没有打开</source>
        <translation>the dialog did not open</translation>
    </message>
    <message>
        <source>打印服务找不到打印机“%1”：%2</source>
        <translation>the print service does not know the printer &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>打印机“%1”不接受打印作业%2；凭证没有打印</source>
        <translation>the printer &quot;%1&quot; is not accepting jobs%2; the voucher was not printed</translation>
    </message>
    <message>
        <source>打印机“%1”拒绝了打印作业：%2%3；凭证没有打印</source>
        <translation>the printer &quot;%1&quot; refused the job: %2%3; the voucher was not printed</translation>
    </message>
    <message>
        <source>打印机“%1”没有纸张 %2（它提供：%3）</source>
        <translation>the printer &quot;%1&quot; offers no paper %2 (it offers: %3)</translation>
    </message>
    <message>
        <source>没有名为“%1”的打印机（已知的有：%2）</source>
        <translation>no printer named &quot;%1&quot; (known: %2)</translation>
    </message>
    <message>
        <source>没有设置默认打印机（用 --print PRINTER 指定一台）</source>
        <translation>no default printer is set up (name one with --print PRINTER)</translation>
    </message>
    <message>
        <source>没有页面设置对话框的图片：%1</source>
        <translation>no picture of the page-setup dialog: %1</translation>
    </message>
    <message>
        <source>用户配置存储 %1 中原来没有缺省方案；现在存有示例方案</source>
        <translation>the store %1 had no default scheme; it now holds the sample scheme</translation>
    </message>
    <message>
        <source>用户配置存储 %1 中没有缺省方案，示例方案也不能保存到那里</source>
        <translation>the store %1 holds no default scheme, and the sample scheme could not be saved there</translation>
    </message>
    <message>
        <source>用户配置存储 %2 中没有名为“%1”的方案</source>
        <translation>no scheme named &quot;%1&quot; in the store %2</translation>
    </message>
    <message>
        <source>不能读取方案“%1”：%2</source>
        <translation>the scheme &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>页面在 %2 dpi 下会超过 %1 像素</source>
        <translation>the page would be larger than %1 pixels at %2 dpi</translation>
    </message>
    <message>
        <source>%1/%2 张凭证，每秒 %3 张，还需 %4</source>
        <translation>%1/%2 vouchers, %3 a second, %4 left</translation>
    </message>
    <message>
        <source>每张纸放不下 %1 张凭证：纸张 %2 可打印的高度为 %3 mm，一张凭证（连同边距）高 %4 mm；最多放得下 %5 张</source>
        <translation>%1 vouchers do not fit on one sheet: the paper %2 has %3 mm of printable height and a voucher is %4 mm high with its margins; at most %5 fit</translation>
    </message>
    <message>
        <source>已中断：什么也没有打印</source>
        <translation>Interrupted: nothing was printed</translation>
    </message>
    <message>
        <source>已中断：没有写入任何文件</source>
        <translation>Interrupted: no file was written</translation>
    </message>
    <message>
        <source>批次的 %2 张凭证中没有一张能打印</source>
        <translation>none of the %2 vouchers of the batch can be printed</translation>
    </message>
    <message>
        <source>批次的 %2 张凭证中有 %1 张不能打印，整批都没有打印；用 --skip-bad 可打印其余的</source>
        <translation>%1 of the %2 vouchers of the batch cannot be printed, so none was printed; --skip-bad prints the others</translation>
    </message>
    <message>
        <source>略去了 %1 张凭证（共 %2 张）：%3</source>
        <translation>left out %1 of the %2 vouchers: %3</translation>
    </message>
    <message>
        <source>%1：没有这个文件</source>
        <translation>%1: no such file</translation>
    </message>
    <message>
        <source>--dpi %1：请给出 %2 到 %3 dpi 的分辨率</source>
        <translation>--dpi %1: give a resolution from %2 to %3 dpi</translation>
    </message>
    <message>
        <source>不能为 PDF 页面建立临时文件夹：%1</source>
        <translation>no temporary folder for the PDF page: %1</translation>
    </message>
    <message>
        <source>%1 是 PDF 文件，读取它需要 pdftoppm（Debian 的 poppler-utils）</source>
        <translation>%1 is a PDF file, and reading one needs pdftoppm (Debian's poppler-utils)</translation>
    </message>
    <message>
        <source>%1：pdftoppm 不能把它的第一页转成图像：%2</source>
        <translation>%1: pdftoppm cannot rasterise its first page: %2</translation>
    </message>
    <message>
        <source>%1：%2 x %3 像素的图像比一张凭证的扫描大得多</source>
        <translation>%1: a picture of %2 x %3 pixels is larger than a scan of one form</translation>
    </message>
    <message>
        <source>%1 不能作为图像读取（PNG、JPEG、TIFF 或 PDF）：%2</source>
        <translation>%1 cannot be read as a picture (PNG, JPEG, TIFF or PDF): %2</translation>
    </message>
    <message>
        <source>%1 没有注明扫描分辨率（读出为 %2 dpi）：请用 --dpi 给出</source>
        <translation>%1 does not state a scanner's resolution (it reads as %2 dpi): give it with --dpi</translation>
    </message>
    <message>
        <source>图像是空白的：上面没有墨迹</source>
        <translation>the picture is blank: no ink on it</translation>
    </message>
    <message>
        <source>图像上没有表格：没有 15 毫米以上的直线</source>
        <translation>no ruled grid on the picture: no straight line of 15 mm or more</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：同样长的横线只有 %1 条，而凭证表格至少有四条（表格顶线、栏目标题底线、一行分录和合计行）</source>
        <translation>no voucher grid on the picture: %1 ruled lines of one length, and a voucher's grid has at least four (its top, the column titles' bottom, an entry row and the total row)</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：第一行太矮，放不下栏目标题</source>
        <translation>no voucher grid on the picture: its first row is too low for the column titles</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：线条没有围成边框</source>
        <translation>no voucher grid on the picture: the ruled lines do not close into a frame</translation>
    </message>
    <message>
        <source>图像不是空白凭证：表格区域布满墨迹</source>
        <translation>the picture is not a blank voucher form: the ruled area is covered with ink</translation>
    </message>
    <message>
        <source>4 栏：摘要、科目、借方、贷方</source>
        <translation>4 columns: summary, account, debit, credit</translation>
    </message>
    <message>
        <source>7 栏：含外币或数量栏</source>
        <translation>7 columns: with the currency or quantity columns</translation>
    </message>
    <message>
        <source>；合计行的竖线不合凭证的样式</source>
        <translation>; the total row's lines do not follow a voucher's pattern</translation>
    </message>
    <message>
        <source>表格没有外币栏；保留方案中的值</source>
        <translation>the form has no currency columns; kept as the scheme has it</translation>
    </message>
    <message>
        <source>分录行高相差达 %1 毫米：可能漏了或多了一条横线</source>
        <translation>the entry rows differ by up to %1 mm: a row line may be missing or extra</translation>
    </message>
    <message>
        <source>%1 行的平均值</source>
        <translation>mean of %1 rows</translation>
    </message>
    <message>
        <source>；模式 1 到 3 的表格相同，由方案的 PrintCy 和 PrintQty 决定</source>
        <translation>; modes 1 to 3 draw the same grid, the scheme's PrintCy and PrintQty choose</translation>
    </message>
    <message>
        <source>；为打印这些栏改为 %1</source>
        <translation>; %1 to print them</translation>
    </message>
    <message>
        <source>图像上看不到纸边</source>
        <translation>the paper's edge is not in the picture</translation>
    </message>
    <message>
        <source>表格离纸边 %1 毫米，小于方案的%2（%3 毫米）</source>
        <translation>the grid lies %1 mm from the paper's edge, less than the scheme's %2 (%3 mm)</translation>
    </message>
    <message>
        <source>纸边到表格 %1 毫米，减去%2</source>
        <translation>%1 mm from the edge to the grid less the %2</translation>
    </message>
    <message>
        <source>标题行和表头行</source>
        <translation>title and caption lines</translation>
    </message>
    <message>
        <source>表尾行</source>
        <translation>footer line</translation>
    </message>
    <message>
        <source>（不一致）</source>
        <translation> (does not agree)</translation>
    </message>
    <message>
        <source>核对：表格量得 %1 毫米</source>
        <translation>check: the grid measures %1 mm</translation>
    </message>
    <message>
        <source>核对：表格加方案的各行共 %1 毫米</source>
        <translation>check: the grid and the scheme's lines make %1 mm</translation>
    </message>
    <message>
        <source>没有得到布局：</source>
        <translation>no layout: </translation>
    </message>
    <message>
        <source>分辨率：%1 dpi（%2）</source>
        <translation>resolution: %1 dpi (%2)</translation>
    </message>
    <message>
        <source>给定</source>
        <translation>given</translation>
    </message>
    <message>
        <source>取自文件</source>
        <translation>from the file</translation>
    </message>
    <message>
        <source>倾斜：%1 度</source>
        <translation>skew: %1 degrees</translation>
    </message>
    <message>
        <source>纸边：看到了，%1 x %2 毫米%3</source>
        <translation>paper edge: seen, %1 x %2 mm%3</translation>
    </message>
    <message>
        <source>（已校正透视）</source>
        <translation> (perspective rectified)</translation>
    </message>
    <message>
        <source>纸边：图像上没有，所以不设页边距</source>
        <translation>paper edge: not in the picture, so the margins are not set</translation>
    </message>
    <message>
        <source>表格：%1 栏，%2 行</source>
        <translation>grid: %1 columns, %2 rows</translation>
    </message>
    <message>
        <source>未确定：</source>
        <translation>not determined: </translation>
    </message>
    <message>
        <source>可信度 %1</source>
        <translation>confidence %1</translation>
    </message>
    <message>
        <source>（低：请核对）</source>
        <translation> (low: check it)</translation>
    </message>
    <message>
        <source>表格有 %1 栏，而凭证有 4 栏（摘要、科目、借方、贷方）或 7 栏（另有外币或数量栏）</source>
        <translation>the grid has %1 columns, and a voucher form has 4 (summary, account, debit, credit) or 7 (with the currency or quantity columns)</translation>
    </message>
    <message>
        <source>不能写入叠加图 %1</source>
        <translation>cannot write the overlay picture %1</translation>
    </message>
    <message>
        <source>找到的布局没有保存为方案“%1”（原因见上面的报告）</source>
        <translation>the layout found was not saved as the scheme "%1" (the report above says why)</translation>
    </message>
    <message>
        <source>已保存为方案“%1”</source>
        <translation>saved as the scheme "%1"</translation>
    </message>
    <message>
        <source>%1 不是文件</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>%1 不是文件夹</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>%1 不能检查（%2）</source>
        <translation>%1 cannot be examined (%2)</translation>
    </message>
    <message>
        <source>%1 可被其他用户写入（chmod go-w 去掉他们的写权限）</source>
        <translation>%1 is writable by other users (chmod go-w removes their write permission)</translation>
    </message>
    <message>
        <source>%1 属于另一个用户</source>
        <translation>%1 belongs to another user</translation>
    </message>
    <message>
        <source>%1 第 %2 行不是打印机校准</source>
        <translation>%1: line %2 is not a printer calibration</translation>
    </message>
    <message>
        <source>“%1”不是打印机的名字</source>
        <translation>&quot;%1&quot; is not the name of a printer</translation>
    </message>
    <message>
        <source>下方的十字偏得比上方的多时，用 --scale-y 修正走纸误差。</source>
        <translation>When the lower crosses are further off than the upper ones, --scale-y corrects the paper feed.</translation>
    </message>
    <message>
        <source>不印表格线、标题、栏目名和底色，只把凭证的数据印在预先印好的凭证纸上</source>
        <translation>Prints no grid lines, titles, captions or backgrounds: only the voucher&apos;s data, onto pre-printed voucher forms</translation>
    </message>
    <message>
        <source>不用打印机校准文件：%1</source>
        <translation>the printer calibration file is refused: %1</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>只印数据（套打）</source>
        <translation>Data only (pre-printed forms)</translation>
    </message>
    <message>
        <source>只用于这台计算机上的这台打印机，保存在 %1</source>
        <translation>For this printer on this computer only; kept in %1</translation>
    </message>
    <message>
        <source>垂直偏移（向下）：</source>
        <translation>Vertical offset (down):</translation>
    </message>
    <message>
        <source>垂直比例（走纸）：</source>
        <translation>Vertical scale (paper feed):</translation>
    </message>
    <message>
        <source>多出的毫米数从 dx、dy 中减去：ordwen-host --calibrate %1 --dx MM --dy MM</source>
        <translation>subtract the millimetres it is off from dx and dy: ordwen-host --calibrate %1 --dx MM --dy MM</translation>
    </message>
    <message>
        <source>打印机校准</source>
        <translation>Printer calibration</translation>
    </message>
    <message>
        <source>打印机校准…</source>
        <translation>Printer calibration…</translation>
    </message>
    <message>
        <source>打印机校准的值必须是数</source>
        <translation>the values of a printer calibration must be numbers</translation>
    </message>
    <message>
        <source>打印机校准页：%1</source>
        <translation>Printer alignment page: %1</translation>
    </message>
    <message>
        <source>打印机的偏移（%1 mm，%2 mm）必须在 -%3 到 %3 mm 之间</source>
        <translation>the printer&apos;s offsets (%1 mm, %2 mm) must lie from -%3 to %3 mm</translation>
    </message>
    <message>
        <source>打印机的垂直比例（%1）必须在 %2 到 %3 之间</source>
        <translation>the printer&apos;s vertical scale (%1) must lie from %2 to %3</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>水平偏移（向右）：</source>
        <translation>Horizontal offset (right):</translation>
    </message>
    <message>
        <source>纸张 %1 × %2 mm；当前校准：%3</source>
        <translation>Paper %1 × %2 mm; current calibration: %3</translation>
    </message>
    <message>
        <source>量出每个十字的中心离纸的左边和上边有多远，与十字旁写的数比较；</source>
        <translation>Measure how far the centre of each cross lies from the left and top edges of the paper and compare with the figures beside it;</translation>
    </message>
    <message>
        <source>从扫描件取布局…</source>
        <translation>Layout from a scan…</translation>
    </message>
    <message>
        <source>扫描件中找到的布局</source>
        <translation>The layout found in the scan</translation>
    </message>
    <message>
        <source>采用并打开页面设置</source>
        <translation>Take it and open page setup</translation>
    </message>
    <message>
        <source>选择空白凭证的扫描件</source>
        <translation>Choose a scan of the blank form</translation>
    </message>
    <message>
        <source>扫描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf)</source>
        <translation>Scans (*.png *.jpg *.jpeg *.tif *.tiff *.pdf)</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>转到：</source>
        <translation>Go to:</translation>
    </message>
    <message>
        <source>适合页面</source>
        <translation>Fit page</translation>
    </message>
    <message>
        <source>适合宽度</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>正在打印…</source>
        <translation>Printing…</translation>
    </message>
</context>
</TS>
