<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>oru</name>
    <message>
        <source>凭证页面设置</source>
        <translation>憑證頁面設定</translation>
    </message>
    <message>
        <source>设置方案：</source>
        <translation>設定方案：</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>另存為</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>凭证</source>
        <translation>憑證</translation>
    </message>
    <message>
        <source>分录</source>
        <translation>分錄</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>選項</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>顏色</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>標題</translation>
    </message>
    <message>
        <source>凭证：</source>
        <translation>憑證：</translation>
    </message>
    <message>
        <source>参考信息：</source>
        <translation>參考資訊：</translation>
    </message>
    <message>
        <source>业务日期：</source>
        <translation>業務日期：</translation>
    </message>
    <message>
        <source>结算方式：</source>
        <translation>結算方式：</translation>
    </message>
    <message>
        <source>结算号：</source>
        <translation>結算號：</translation>
    </message>
    <message>
        <source>审核人：</source>
        <translation>審核人：</translation>
    </message>
    <message>
        <source>过账人：</source>
        <translation>過帳人：</translation>
    </message>
    <message>
        <source>出纳：</source>
        <translation>出納：</translation>
    </message>
    <message>
        <source>币别：</source>
        <translation>幣別：</translation>
    </message>
    <message>
        <source>核准：</source>
        <translation>核准：</translation>
    </message>
    <message>
        <source>凭证字：</source>
        <translation>憑證字：</translation>
    </message>
    <message>
        <source>凭证号：</source>
        <translation>憑證號：</translation>
    </message>
    <message>
        <source>附件数：</source>
        <translation>附件數：</translation>
    </message>
    <message>
        <source>凭证序号：</source>
        <translation>憑證序號：</translation>
    </message>
    <message>
        <source>制单人：</source>
        <translation>製單人：</translation>
    </message>
    <message>
        <source>经办：</source>
        <translation>經辦：</translation>
    </message>
    <message>
        <source>往来业务：</source>
        <translation>往來業務：</translation>
    </message>
    <message>
        <source>批注：</source>
        <translation>批註：</translation>
    </message>
    <message>
        <source>会计期间：</source>
        <translation>會計期間：</translation>
    </message>
    <message>
        <source>日期：</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>调整期间：</source>
        <translation>調整期間：</translation>
    </message>
    <message>
        <source>调整期间</source>
        <translation>調整期間</translation>
    </message>
    <message>
        <source>摘要：</source>
        <translation>摘要：</translation>
    </message>
    <message>
        <source>科目：</source>
        <translation>科目：</translation>
    </message>
    <message>
        <source>汇率：</source>
        <translation>匯率：</translation>
    </message>
    <message>
        <source>原币：</source>
        <translation>原幣：</translation>
    </message>
    <message>
        <source>借方：</source>
        <translation>借方：</translation>
    </message>
    <message>
        <source>贷方：</source>
        <translation>貸方：</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>單位：</translation>
    </message>
    <message>
        <source>单价：</source>
        <translation>單價：</translation>
    </message>
    <message>
        <source>数量：</source>
        <translation>數量：</translation>
    </message>
    <message>
        <source>合计：</source>
        <translation>合計：</translation>
    </message>
    <message>
        <source>栏目高度</source>
        <translation>欄目高度</translation>
    </message>
    <message>
        <source>标题栏：</source>
        <translation>標題欄：</translation>
    </message>
    <message>
        <source>分录：</source>
        <translation>分錄：</translation>
    </message>
    <message>
        <source>合计栏：</source>
        <translation>合計欄：</translation>
    </message>
    <message>
        <source>页边距</source>
        <translation>頁邊距</translation>
    </message>
    <message>
        <source>上边距：</source>
        <translation>上邊距：</translation>
    </message>
    <message>
        <source>下边距：</source>
        <translation>下邊距：</translation>
    </message>
    <message>
        <source>左边距：</source>
        <translation>左邊距：</translation>
    </message>
    <message>
        <source>右边距：</source>
        <translation>右邊距：</translation>
    </message>
    <message>
        <source>栏目宽度</source>
        <translation>欄目寬度</translation>
    </message>
    <message>
        <source>摘要栏：</source>
        <translation>摘要欄：</translation>
    </message>
    <message>
        <source>科目栏：</source>
        <translation>科目欄：</translation>
    </message>
    <message>
        <source>币别/单位：</source>
        <translation>幣別/單位：</translation>
    </message>
    <message>
        <source>汇率/单价：</source>
        <translation>匯率/單價：</translation>
    </message>
    <message>
        <source>原币/数量：</source>
        <translation>原幣/數量：</translation>
    </message>
    <message>
        <source>借方栏：</source>
        <translation>借方欄：</translation>
    </message>
    <message>
        <source>贷方栏：</source>
        <translation>貸方欄：</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>單位</translation>
    </message>
    <message>
        <source>厘米</source>
        <translation>公分</translation>
    </message>
    <message>
        <source>英寸</source>
        <translation>英吋</translation>
    </message>
    <message>
        <source>象素</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>人民币大写合计</source>
        <translation>人民幣大寫合計</translation>
    </message>
    <message>
        <source>不显示</source>
        <translation>不顯示</translation>
    </message>
    <message>
        <source>简化显示</source>
        <translation>簡化顯示</translation>
    </message>
    <message>
        <source>标准显示</source>
        <translation>標準顯示</translation>
    </message>
    <message>
        <source>打印外币</source>
        <translation>列印外幣</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>不打印</source>
        <translation>不列印</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>打印数量</source>
        <translation>列印數量</translation>
    </message>
    <message>
        <source>每张凭证打印分录数：</source>
        <translation>每張憑證列印分錄數：</translation>
    </message>
    <message>
        <source>凭证头字体</source>
        <translation>憑證頭字型</translation>
    </message>
    <message>
        <source>分录标题文本</source>
        <translation>分錄標題文字</translation>
    </message>
    <message>
        <source>分录内容字体</source>
        <translation>分錄內容字型</translation>
    </message>
    <message>
        <source>分录数字字体</source>
        <translation>分錄數字字型</translation>
    </message>
    <message>
        <source>宋体11pt</source>
        <translation>宋體11pt</translation>
    </message>
    <message>
        <source>凭证背景颜色</source>
        <translation>憑證背景顏色</translation>
    </message>
    <message>
        <source>活动单元背景</source>
        <translation>活動單元背景</translation>
    </message>
    <message>
        <source>凭证栏目背景</source>
        <translation>憑證欄目背景</translation>
    </message>
    <message>
        <source>凭证头文字</source>
        <translation>憑證頭文字</translation>
    </message>
    <message>
        <source>分录背景</source>
        <translation>分錄背景</translation>
    </message>
    <message>
        <source>分录文字</source>
        <translation>分錄文字</translation>
    </message>
    <message>
        <source>凭证体背景</source>
        <translation>憑證體背景</translation>
    </message>
    <message>
        <source>合计栏文字</source>
        <translation>合計欄文字</translation>
    </message>
    <message>
        <source>负数颜色</source>
        <translation>負數顏色</translation>
    </message>
    <message>
        <source>小数位</source>
        <translation>小數位</translation>
    </message>
    <message>
        <source>千分位</source>
        <translation>千分位</translation>
    </message>
    <message>
        <source>数字分隔</source>
        <translation>數字分隔</translation>
    </message>
    <message>
        <source>保存页面设置</source>
        <translation>儲存頁面設定</translation>
    </message>
    <message>
        <source>设置名称</source>
        <translation>設定名稱</translation>
    </message>
    <message>
        <source>请不要输入无效字符 &apos;</source>
        <translation>請不要輸入無效字元 &apos;</translation>
    </message>
    <message>
        <source>缺省设置</source>
        <translation>預設設定</translation>
    </message>
    <message>
        <source>记账凭证</source>
        <translation>記賬憑證</translation>
    </message>
    <message>
        <source>摘要</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>科目</source>
        <translation>科目</translation>
    </message>
    <message>
        <source>币别</source>
        <translation>幣別</translation>
    </message>
    <message>
        <source>汇率</source>
        <translation>匯率</translation>
    </message>
    <message>
        <source>原币</source>
        <translation>原幣</translation>
    </message>
    <message>
        <source>借方</source>
        <translation>借方</translation>
    </message>
    <message>
        <source>贷方</source>
        <translation>貸方</translation>
    </message>
    <message>
        <source>单价</source>
        <translation>單價</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>數量</translation>
    </message>
    <message>
        <source>第%1页/共%2页</source>
        <translation>第%1頁/共%2頁</translation>
    </message>
    <message>
        <source>接下页</source>
        <translation>接下頁</translation>
    </message>
    <message>
        <source>凭证打印预览</source>
        <translation>憑證列印預覽</translation>
    </message>
    <message>
        <source>页面设置</source>
        <translation>頁面設定</translation>
    </message>
    <message>
        <source>第%1页：</source>
        <translation>第%1頁：</translation>
    </message>
    <message>
        <source>%1 的文字“%2”放不下，印作“%3”；加宽 %4 可印出全文</source>
        <translation>%1 的文字「%2」放不下，印作「%3」；加寬 %4 可印出全文</translation>
    </message>
    <message>
        <source>%1 的值“%2”放不下，不能完整打印，凭证未打印；请加宽 %3</source>
        <translation>%1 的值「%2」放不下，不能完整列印，憑證未列印；請加寬 %3</translation>
    </message>
    <message>
        <source>借贷不平衡：借方合计 %1，贷方合计 %2；凭证照样打印</source>
        <translation>借貸不平衡：借方合計 %1，貸方合計 %2；憑證照樣列印</translation>
    </message>
    <message>
        <source>%1 的长度超过 %2 个字符</source>
        <translation>%1 的長度超過 %2 個字元</translation>
    </message>
    <message>
        <source>%1 的值 %2 无法按原样存入方案</source>
        <translation>%1 的值 %2 無法按原樣存入方案</translation>
    </message>
    <message>
        <source>存储的表“%1”无法读取；方案未保存，以保留其中已存的方案</source>
        <translation>存儲的表「%1」無法讀取；方案未儲存，以保留其中已存的方案</translation>
    </message>
    <message>
        <source>表“%1”中没有列“%2”</source>
        <translation>表「%1」中沒有欄「%2」</translation>
    </message>
    <message>
        <source>本版本中没有页面设置对话框</source>
        <translation>本版本中沒有頁面設定對話方塊</translation>
    </message>
    <message>
        <source>本版本中没有这项功能</source>
        <translation>本版本中沒有這項功能</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它不是 SQLite 数据库</source>
        <translation>%1 不是使用者設定儲存：它不是 SQLite 資料庫</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它不是普通文件</source>
        <translation>%1 不是使用者設定儲存：它不是一般檔案</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它是其他程序的 SQLite 数据库</source>
        <translation>%1 不是使用者設定儲存：它是其他程式的 SQLite 資料庫</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>讀取</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>寫入</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>開啟</translation>
    </message>
    <message>
        <source>创建</source>
        <translation>建立</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>準備</translation>
    </message>
    <message>
        <source>锁定以写入</source>
        <translation>鎖定以寫入</translation>
    </message>
    <message>
        <source>名称“%1”含有不成对的 UTF-16 代理项，不能用作节名</source>
        <translation>名稱「%1」含有不成對的 UTF-16 代理字元，不能用作區段名稱</translation>
    </message>
    <message>
        <source>无法从 TavBase.ClientBase 读取当前用户：%1</source>
        <translation>無法從 TavBase.ClientBase 讀取目前使用者：%1</translation>
    </message>
    <message>
        <source>无法保存“%2”中的节“%1”：此对象没有加载它</source>
        <translation>無法儲存「%2」中的區段「%1」：此物件沒有載入它</translation>
    </message>
    <message>
        <source>无法创建用户配置存储 %1（%2）</source>
        <translation>無法建立使用者設定儲存 %1（%2）</translation>
    </message>
    <message>
        <source>无法创建用户配置存储的文件夹 %1（%2）</source>
        <translation>無法建立使用者設定儲存的資料夾 %1（%2）</translation>
    </message>
    <message>
        <source>无法打开用户配置存储 %1（%2）</source>
        <translation>無法開啟使用者設定儲存 %1（%2）</translation>
    </message>
    <message>
        <source>没有可回滚的事务</source>
        <translation>沒有可復原的交易</translation>
    </message>
    <message>
        <source>没有可提交的事务</source>
        <translation>沒有可認可的交易</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的事务中还有一个加入的单元未结束，不能提交</source>
        <translation>使用者設定儲存 %1 上的交易中還有一個加入的單元未結束，不能認可</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的事务已经打开</source>
        <translation>使用者設定儲存 %1 上的交易已經開啟</translation>
    </message>
    <message>
        <source>用户配置存储 %1 上的只读事务不能保存</source>
        <translation>使用者設定儲存 %1 上的唯讀交易不能儲存</translation>
    </message>
    <message>
        <source>服务器上的用户配置存储需要模块 %1（PostgreSQL 后端），它无法载入：%2</source>
        <translation>伺服器上的使用者設定儲存需要模組 %1（PostgreSQL 後端），它無法載入：%2</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏（%2）</source>
        <translation>使用者設定儲存 %1 已損毀（%2）</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：没有结构版本</source>
        <translation>使用者設定儲存 %1 已損毀：沒有結構版本</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：缺少版本计数器</source>
        <translation>使用者設定儲存 %1 已損毀：缺少版本計數器</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”的字段“%3”的值不符合其类型 %4</source>
        <translation>使用者設定儲存 %1 已損毀：表格「%2」的欄位「%3」的值不符合其類型 %4</translation>
    </message>
    <message>
        <source>用户配置存储 %1 无法%2（%3）</source>
        <translation>使用者設定儲存 %1 無法%2（%3）</translation>
    </message>
    <message>
        <source>用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本</source>
        <translation>使用者設定儲存 %1 的結構版本為 %2；本程式只能讀取 %3 及以下的版本</translation>
    </message>
    <message>
        <source>用户配置存储 %1 被另一个进程锁定，无法%2（%3，代码 %4）</source>
        <translation>使用者設定儲存 %1 被另一個處理程序鎖定，無法%2（%3，代碼 %4）</translation>
    </message>
    <message>
        <source>节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3</source>
        <translation>區段「%2」中的名稱「%1」含有不成對的 UTF-16 代理字元，無法儲存到 %3</translation>
    </message>
    <message>
        <source>节“%2”的条目“%1”不是表，无法保存到 %3</source>
        <translation>區段「%2」的項目「%1」不是表格，無法儲存到 %3</translation>
    </message>
    <message>
        <source>表“%2”的字段“%1”存有类型为 %3 的值，无法保存到 %4</source>
        <translation>表格「%2」的欄位「%1」存有類型為 %3 的值，無法儲存到 %4</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效</source>
        <translation>使用者設定儲存 %1 已損毀：%2 的 %3 值 %4 無效</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”无法读取（%3）</source>
        <translation>使用者設定儲存 %1 已損毀：表格「%2」無法讀取（%3）</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行</source>
        <translation>使用者設定儲存 %1 已損毀：表格「%2」應有 %3 列，實有 %4 列</translation>
    </message>
    <message>
        <source>用户配置存储 %1 的版本计数器已用尽</source>
        <translation>使用者設定儲存 %1 的版本計數器已用盡</translation>
    </message>
    <message>
        <source>用户配置存储 %1 含有本程序不创建的对象 %2（%3），不能使用</source>
        <translation>使用者設定儲存 %1 含有本程式不建立的物件 %2（%3），不能使用</translation>
    </message>
    <message>
        <source>用户配置存储 %1 已损坏：缺少 %2</source>
        <translation>使用者設定儲存 %1 已損毀：缺少 %2</translation>
    </message>
    <message>
        <source>用户配置存储 %1 未通过完整性检查（%2），不能使用</source>
        <translation>使用者設定儲存 %1 未通過完整性檢查（%2），不能使用</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接已断开，无法%2（%3）</source>
        <translation>與使用者設定儲存 %1 的連線已中斷，無法%2（%3）</translation>
    </message>
    <message>
        <source>用户配置存储的位置不是有效的 PostgreSQL 连接串（%1）</source>
        <translation>使用者設定儲存的位置不是有效的 PostgreSQL 連線字串（%1）</translation>
    </message>
    <message>
        <source>%1 不是用户配置存储：它的模式 ordwen 属于别的程序</source>
        <translation>%1 不是使用者設定儲存：它的結構描述 ordwen 屬於別的程式</translation>
    </message>
    <message>
        <source>数据库 %1 中还没有版本 %2 的用户配置存储，而此角色无权创建它；请先运行 ordwen-store init</source>
        <translation>資料庫 %1 中還沒有版本 %2 的使用者設定儲存，而此角色無權建立它；請先執行 ordwen-store init</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接已断开，打开的事务已经失去，其中的写入都没有保存</source>
        <translation>與使用者設定儲存 %1 的連線已中斷，開啟的交易已經失去，其中的寫入都沒有儲存</translation>
    </message>
    <message>
        <source>用户配置存储 %1 不存在</source>
        <translation>使用者設定儲存 %1 不存在</translation>
    </message>
    <message>
        <source>%1 不是服务器上的用户配置存储；文件在第一次使用时建立</source>
        <translation>%1 不是伺服器上的使用者設定儲存；檔案在第一次使用時建立</translation>
    </message>
    <message>
        <source>不能把用户配置存储 %1 复制到它自己</source>
        <translation>不能把使用者設定儲存 %1 複製到它自己</translation>
    </message>
    <message>
        <source>与用户配置存储 %1 的连接在提交保存时断开，无法确定节“%2”是否已保存（%3）</source>
        <translation>與使用者設定儲存 %1 的連線在認可儲存時中斷，無法確定節「%2」是否已儲存（%3）</translation>
    </message>
    <message>
        <source>%1边距（%2 mm）落在打印机不能打印的边框（%3 mm）之内</source>
        <translation>%1邊距（%2 mm）落在印表機不能列印的邊框（%3 mm）之內</translation>
    </message>
    <message>
        <source>左</source>
        <translation>左</translation>
    </message>
    <message>
        <source>上</source>
        <translation>上</translation>
    </message>
    <message>
        <source>右</source>
        <translation>右</translation>
    </message>
    <message>
        <source>下</source>
        <translation>下</translation>
    </message>
    <message>
        <source>%1：文件大于 %2 字节</source>
        <translation>%1：檔案大於 %2 位元組</translation>
    </message>
    <message>
        <source>不能为图片建立文件夹：%1</source>
        <translation>不能為圖片建立資料夾：%1</translation>
    </message>
    <message>
        <source>不能为打印作业建立临时文件夹：%1</source>
        <translation>不能為列印工作建立暫存資料夾：%1</translation>
    </message>
    <message>
        <source>不能从用户配置存储 %1 读取缺省方案</source>
        <translation>不能從使用者設定儲存 %1 讀取預設方案</translation>
    </message>
    <message>
        <source>不能写入 %1：%2</source>
        <translation>不能寫入 %1：%2</translation>
    </message>
    <message>
        <source>不能建立文件夹 %1</source>
        <translation>不能建立資料夾 %1</translation>
    </message>
    <message>
        <source>不能按这个布局准备打印：%1（错误 %2）</source>
        <translation>不能按這個版面準備列印：%1（錯誤 %2）</translation>
    </message>
    <message>
        <source>不能读取 %1：%2</source>
        <translation>不能讀取 %1：%2</translation>
    </message>
    <message>
        <source>不能连接显示器 %1；没有窗口，凭证写入文件</source>
        <translation>不能連線顯示器 %1；沒有視窗，憑證寫入檔案</translation>
    </message>
    <message>
        <source>仍然打印吗？</source>
        <translation>仍然列印嗎？</translation>
    </message>
    <message>
        <source>作业 %1-%2 在队列中等候：打印机“%1”已停止%3；打印机重新启动后才会打印</source>
        <translation>工作 %1-%2 在佇列中等候：印表機「%1」已停止%3；印表機重新啟動後才會列印</translation>
    </message>
    <message>
        <source>凭证（连同边距 %1 × %2 mm）放不下纸张 %3：%4；纸张以外的部分打印不出来</source>
        <translation>憑證（連同邊距 %1 × %2 mm）放不下紙張 %3：%4；紙張以外的部分列印不出來</translation>
    </message>
    <message>
        <source>宽出 %1 mm</source>
        <translation>寬出 %1 mm</translation>
    </message>
    <message>
        <source>高出 %1 mm</source>
        <translation>高出 %1 mm</translation>
    </message>
    <message>
        <source>对话框没有打开</source>
        <translation>對話方塊沒有開啟</translation>
    </message>
    <message>
        <source>打印服务找不到打印机“%1”：%2</source>
        <translation>列印服務找不到印表機「%1」：%2</translation>
    </message>
    <message>
        <source>打印机“%1”不接受打印作业%2；凭证没有打印</source>
        <translation>印表機「%1」不接受列印工作%2；憑證沒有列印</translation>
    </message>
    <message>
        <source>打印机“%1”拒绝了打印作业：%2%3；凭证没有打印</source>
        <translation>印表機「%1」拒絕了列印工作：%2%3；憑證沒有列印</translation>
    </message>
    <message>
        <source>打印机“%1”没有纸张 %2（它提供：%3）</source>
        <translation>印表機「%1」沒有紙張 %2（它提供：%3）</translation>
    </message>
    <message>
        <source>没有名为“%1”的打印机（已知的有：%2）</source>
        <translation>沒有名為「%1」的印表機（已知的有：%2）</translation>
    </message>
    <message>
        <source>没有设置默认打印机（用 --print PRINTER 指定一台）</source>
        <translation>沒有設定預設印表機（用 --print PRINTER 指定一台）</translation>
    </message>
    <message>
        <source>没有页面设置对话框的图片：%1</source>
        <translation>沒有頁面設定對話方塊的圖片：%1</translation>
    </message>
    <message>
        <source>用户配置存储 %1 中原来没有缺省方案；现在存有示例方案</source>
        <translation>使用者設定儲存 %1 中原來沒有預設方案；現在存有範例方案</translation>
    </message>
    <message>
        <source>用户配置存储 %1 中没有缺省方案，示例方案也不能保存到那里</source>
        <translation>使用者設定儲存 %1 中沒有預設方案，範例方案也不能儲存到那裡</translation>
    </message>
    <message>
        <source>用户配置存储 %2 中没有名为“%1”的方案</source>
        <translation>使用者設定儲存 %2 中沒有名為「%1」的方案</translation>
    </message>
    <message>
        <source>不能读取方案“%1”：%2</source>
        <translation>不能讀取方案「%1」：%2</translation>
    </message>
    <message>
        <source>页面在 %2 dpi 下会超过 %1 像素</source>
        <translation>頁面在 %2 dpi 下會超過 %1 像素</translation>
    </message>
    <message>
        <source>%1/%2 张凭证，每秒 %3 张，还需 %4</source>
        <translation>%1/%2 張憑證，每秒 %3 張，還需 %4</translation>
    </message>
    <message>
        <source>每张纸放不下 %1 张凭证：纸张 %2 可打印的高度为 %3 mm，一张凭证（连同边距）高 %4 mm；最多放得下 %5 张</source>
        <translation>每張紙放不下 %1 張憑證：紙張 %2 可列印的高度為 %3 mm，一張憑證（連同邊距）高 %4 mm；最多放得下 %5 張</translation>
    </message>
    <message>
        <source>已中断：什么也没有打印</source>
        <translation>已中斷：什麼也沒有列印</translation>
    </message>
    <message>
        <source>已中断：没有写入任何文件</source>
        <translation>已中斷：沒有寫入任何檔案</translation>
    </message>
    <message>
        <source>批次的 %2 张凭证中没有一张能打印</source>
        <translation>批次的 %2 張憑證中沒有一張能列印</translation>
    </message>
    <message>
        <source>批次的 %2 张凭证中有 %1 张不能打印，整批都没有打印；用 --skip-bad 可打印其余的</source>
        <translation>批次的 %2 張憑證中有 %1 張不能列印，整批都沒有列印；用 --skip-bad 可列印其餘的</translation>
    </message>
    <message>
        <source>略去了 %1 张凭证（共 %2 张）：%3</source>
        <translation>略去了 %1 張憑證（共 %2 張）：%3</translation>
    </message>
    <message>
        <source>%1：没有这个文件</source>
        <translation>%1：沒有這個檔案</translation>
    </message>
    <message>
        <source>--dpi %1：请给出 %2 到 %3 dpi 的分辨率</source>
        <translation>--dpi %1：請給出 %2 到 %3 dpi 的解析度</translation>
    </message>
    <message>
        <source>不能为 PDF 页面建立临时文件夹：%1</source>
        <translation>不能為 PDF 頁面建立暫存資料夾：%1</translation>
    </message>
    <message>
        <source>%1 是 PDF 文件，读取它需要 pdftoppm（Debian 的 poppler-utils）</source>
        <translation>%1 是 PDF 檔案，讀取它需要 pdftoppm（Debian 的 poppler-utils）</translation>
    </message>
    <message>
        <source>%1：pdftoppm 不能把它的第一页转成图像：%2</source>
        <translation>%1：pdftoppm 不能把它的第一頁轉成影像：%2</translation>
    </message>
    <message>
        <source>%1：%2 x %3 像素的图像比一张凭证的扫描大得多</source>
        <translation>%1：%2 x %3 像素的影像比一張憑證的掃描大得多</translation>
    </message>
    <message>
        <source>%1 不能作为图像读取（PNG、JPEG、TIFF 或 PDF）：%2</source>
        <translation>%1 不能作為影像讀取（PNG、JPEG、TIFF 或 PDF）：%2</translation>
    </message>
    <message>
        <source>%1 没有注明扫描分辨率（读出为 %2 dpi）：请用 --dpi 给出</source>
        <translation>%1 沒有註明掃描解析度（讀出為 %2 dpi）：請用 --dpi 給出</translation>
    </message>
    <message>
        <source>图像是空白的：上面没有墨迹</source>
        <translation>影像是空白的：上面沒有墨跡</translation>
    </message>
    <message>
        <source>图像上没有表格：没有 15 毫米以上的直线</source>
        <translation>影像上沒有表格：沒有 15 公釐以上的直線</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：同样长的横线只有 %1 条，而凭证表格至少有四条（表格顶线、栏目标题底线、一行分录和合计行）</source>
        <translation>影像上沒有憑證表格：同樣長的橫線只有 %1 條，而憑證表格至少有四條（表格頂線、欄目標題底線、一行分錄和合計行）</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：第一行太矮，放不下栏目标题</source>
        <translation>影像上沒有憑證表格：第一行太矮，放不下欄目標題</translation>
    </message>
    <message>
        <source>图像上没有凭证表格：线条没有围成边框</source>
        <translation>影像上沒有憑證表格：線條沒有圍成邊框</translation>
    </message>
    <message>
        <source>图像不是空白凭证：表格区域布满墨迹</source>
        <translation>影像不是空白憑證：表格區域佈滿墨跡</translation>
    </message>
    <message>
        <source>4 栏：摘要、科目、借方、贷方</source>
        <translation>4 欄：摘要、科目、借方、貸方</translation>
    </message>
    <message>
        <source>7 栏：含外币或数量栏</source>
        <translation>7 欄：含外幣或數量欄</translation>
    </message>
    <message>
        <source>；合计行的竖线不合凭证的样式</source>
        <translation>；合計行的豎線不合憑證的樣式</translation>
    </message>
    <message>
        <source>表格没有外币栏；保留方案中的值</source>
        <translation>表格沒有外幣欄；保留方案中的值</translation>
    </message>
    <message>
        <source>分录行高相差达 %1 毫米：可能漏了或多了一条横线</source>
        <translation>分錄行高相差達 %1 公釐：可能漏了或多了一條橫線</translation>
    </message>
    <message>
        <source>%1 行的平均值</source>
        <translation>%1 行的平均值</translation>
    </message>
    <message>
        <source>；模式 1 到 3 的表格相同，由方案的 PrintCy 和 PrintQty 决定</source>
        <translation>；模式 1 到 3 的表格相同，由方案的 PrintCy 和 PrintQty 決定</translation>
    </message>
    <message>
        <source>；为打印这些栏改为 %1</source>
        <translation>；為列印這些欄改為 %1</translation>
    </message>
    <message>
        <source>图像上看不到纸边</source>
        <translation>影像上看不到紙邊</translation>
    </message>
    <message>
        <source>表格离纸边 %1 毫米，小于方案的%2（%3 毫米）</source>
        <translation>表格離紙邊 %1 公釐，小於方案的%2（%3 公釐）</translation>
    </message>
    <message>
        <source>纸边到表格 %1 毫米，减去%2</source>
        <translation>紙邊到表格 %1 公釐，減去%2</translation>
    </message>
    <message>
        <source>标题行和表头行</source>
        <translation>標題行和表頭行</translation>
    </message>
    <message>
        <source>表尾行</source>
        <translation>表尾行</translation>
    </message>
    <message>
        <source>（不一致）</source>
        <translation>（不一致）</translation>
    </message>
    <message>
        <source>核对：表格量得 %1 毫米</source>
        <translation>核對：表格量得 %1 公釐</translation>
    </message>
    <message>
        <source>核对：表格加方案的各行共 %1 毫米</source>
        <translation>核對：表格加方案的各行共 %1 公釐</translation>
    </message>
    <message>
        <source>没有得到布局：</source>
        <translation>沒有得到版面：</translation>
    </message>
    <message>
        <source>分辨率：%1 dpi（%2）</source>
        <translation>解析度：%1 dpi（%2）</translation>
    </message>
    <message>
        <source>给定</source>
        <translation>給定</translation>
    </message>
    <message>
        <source>取自文件</source>
        <translation>取自檔案</translation>
    </message>
    <message>
        <source>倾斜：%1 度</source>
        <translation>傾斜：%1 度</translation>
    </message>
    <message>
        <source>纸边：看到了，%1 x %2 毫米%3</source>
        <translation>紙邊：看到了，%1 x %2 公釐%3</translation>
    </message>
    <message>
        <source>（已校正透视）</source>
        <translation>（已校正透視）</translation>
    </message>
    <message>
        <source>纸边：图像上没有，所以不设页边距</source>
        <translation>紙邊：影像上沒有，所以不設邊界</translation>
    </message>
    <message>
        <source>表格：%1 栏，%2 行</source>
        <translation>表格：%1 欄，%2 行</translation>
    </message>
    <message>
        <source>未确定：</source>
        <translation>未確定：</translation>
    </message>
    <message>
        <source>可信度 %1</source>
        <translation>可信度 %1</translation>
    </message>
    <message>
        <source>（低：请核对）</source>
        <translation>（低：請核對）</translation>
    </message>
    <message>
        <source>表格有 %1 栏，而凭证有 4 栏（摘要、科目、借方、贷方）或 7 栏（另有外币或数量栏）</source>
        <translation>表格有 %1 欄，而憑證有 4 欄（摘要、科目、借方、貸方）或 7 欄（另有外幣或數量欄）</translation>
    </message>
    <message>
        <source>不能写入叠加图 %1</source>
        <translation>不能寫入疊加圖 %1</translation>
    </message>
    <message>
        <source>找到的布局没有保存为方案“%1”（原因见上面的报告）</source>
        <translation>找到的版面沒有儲存為方案「%1」（原因見上面的報告）</translation>
    </message>
    <message>
        <source>已保存为方案“%1”</source>
        <translation>已儲存為方案「%1」</translation>
    </message>
    <message>
        <source>%1 不是文件</source>
        <translation>%1 不是檔案</translation>
    </message>
    <message>
        <source>%1 不是文件夹</source>
        <translation>%1 不是資料夾</translation>
    </message>
    <message>
        <source>%1 不能检查（%2）</source>
        <translation>%1 不能檢查（%2）</translation>
    </message>
    <message>
        <source>%1 可被其他用户写入（chmod go-w 去掉他们的写权限）</source>
        <translation>%1 可被其他使用者寫入（chmod go-w 去掉他們的寫入權限）</translation>
    </message>
    <message>
        <source>%1 属于另一个用户</source>
        <translation>%1 屬於另一個使用者</translation>
    </message>
    <message>
        <source>%1 第 %2 行不是打印机校准</source>
        <translation>%1 第 %2 行不是印表機校準</translation>
    </message>
    <message>
        <source>“%1”不是打印机的名字</source>
        <translation>「%1」不是印表機的名字</translation>
    </message>
    <message>
        <source>下方的十字偏得比上方的多时，用 --scale-y 修正走纸误差。</source>
        <translation>下方的十字偏得比上方的多時，用 --scale-y 修正走紙誤差。</translation>
    </message>
    <message>
        <source>不印表格线、标题、栏目名和底色，只把凭证的数据印在预先印好的凭证纸上</source>
        <translation>不印表格線、標題、欄目名和底色，只把憑證的資料印在預先印好的憑證紙上</translation>
    </message>
    <message>
        <source>不用打印机校准文件：%1</source>
        <translation>不使用印表機校準檔案：%1</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>只印数据（套打）</source>
        <translation>只印資料（套印）</translation>
    </message>
    <message>
        <source>只用于这台计算机上的这台打印机，保存在 %1</source>
        <translation>只用於這台電腦上的這台印表機，儲存在 %1</translation>
    </message>
    <message>
        <source>垂直偏移（向下）：</source>
        <translation>垂直偏移（向下）：</translation>
    </message>
    <message>
        <source>垂直比例（走纸）：</source>
        <translation>垂直比例（走紙）：</translation>
    </message>
    <message>
        <source>多出的毫米数从 dx、dy 中减去：ordwen-host --calibrate %1 --dx MM --dy MM</source>
        <translation>多出的毫米數從 dx、dy 中減去：ordwen-host --calibrate %1 --dx MM --dy MM</translation>
    </message>
    <message>
        <source>打印机校准</source>
        <translation>印表機校準</translation>
    </message>
    <message>
        <source>打印机校准…</source>
        <translation>印表機校準…</translation>
    </message>
    <message>
        <source>打印机校准的值必须是数</source>
        <translation>印表機校準的值必須是數</translation>
    </message>
    <message>
        <source>打印机校准页：%1</source>
        <translation>印表機校準頁：%1</translation>
    </message>
    <message>
        <source>打印机的偏移（%1 mm，%2 mm）必须在 -%3 到 %3 mm 之间</source>
        <translation>印表機的偏移（%1 mm，%2 mm）必須在 -%3 到 %3 mm 之間</translation>
    </message>
    <message>
        <source>打印机的垂直比例（%1）必须在 %2 到 %3 之间</source>
        <translation>印表機的垂直比例（%1）必須在 %2 到 %3 之間</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>印表機：</translation>
    </message>
    <message>
        <source>水平偏移（向右）：</source>
        <translation>水平偏移（向右）：</translation>
    </message>
    <message>
        <source>纸张 %1 × %2 mm；当前校准：%3</source>
        <translation>紙張 %1 × %2 mm；目前校準：%3</translation>
    </message>
    <message>
        <source>量出每个十字的中心离纸的左边和上边有多远，与十字旁写的数比较；</source>
        <translation>量出每個十字的中心離紙的左邊和上邊有多遠，與十字旁寫的數比較；</translation>
    </message>
    <message>
        <source>从扫描件取布局…</source>
        <translation>從掃描件取版面…</translation>
    </message>
    <message>
        <source>扫描件中找到的布局</source>
        <translation>掃描件中找到的版面</translation>
    </message>
    <message>
        <source>采用并打开页面设置</source>
        <translation>採用並開啟頁面設定</translation>
    </message>
    <message>
        <source>选择空白凭证的扫描件</source>
        <translation>選擇空白憑證的掃描件</translation>
    </message>
    <message>
        <source>扫描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf)</source>
        <translation>掃描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf)</translation>
    </message>
    <message>
        <source>第一页</source>
        <translation>第一頁</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>上一頁</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>下一頁</translation>
    </message>
    <message>
        <source>最后一页</source>
        <translation>最後一頁</translation>
    </message>
    <message>
        <source>转到：</source>
        <translation>轉到：</translation>
    </message>
    <message>
        <source>适合页面</source>
        <translation>適合頁面</translation>
    </message>
    <message>
        <source>适合宽度</source>
        <translation>適合寬度</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>正在打印…</source>
        <translation>正在列印…</translation>
    </message>
</context>
</TS>
