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
        <translation>Short form</translation>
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
        <translation>Entries per printed voucher:</translation>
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
</context>
</TS>
