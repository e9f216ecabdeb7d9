<%@ Language="VBScript" CodePage="65001" %>
<html>
<head><meta charset="utf-8"><title>留言板</title></head>
<body>
<h2>留言板</h2>
<%
Dim visitor
visitor = Request.QueryString("name")
If visitor = "" Then visitor = "访客"
Response.Write "您好，" & Server.HTMLEncode(visitor) & "！欢迎留言。"
%>
</body>
</html>
