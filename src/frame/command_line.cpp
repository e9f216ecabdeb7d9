/*
 * Turns the program's UTF-8 arguments into a CommandLine. Help and version end the scan at once,
 * an unknown dash option or a second link is a usage error, and a single link is parsed as an FTP
 * URL. User-facing messages are GB18030, with the user's own text converted by utf8ToGbLossy.
 */
#include "frame/command_line.h"

#include "platform/text/encoding.h"

namespace lumaro::frame {

namespace {

CommandLine badUsage(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::BadUsage;
    // Every usage message gets the hint to run --help appended after its own text, which already
    // ends in a line break.
    line.message = std::move(message) + "用 lumaro --help 查看用法。\n";
    return line;
}

CommandLine withLink(const std::string& argument) {
    CommandLine line;
    const ftp::FtpUrlParse parsed = ftp::parseFtpUrl(argument);
    if (!parsed.url) {
        line.action = CommandLine::Action::BadLink;
        line.message = "无法打开链接“" + text::utf8ToGbLossy(argument) + "”：\n" +
                       std::string(ftp::ftpUrlErrorText(parsed.error));
        return line;
    }
    line.link = parsed.url;
    return line;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> links;
    bool optionsEnded = false;
    for (const std::string& a : arguments) {
        // After the first "--", every argument is taken as a link, including a later "--" or one
        // starting with "-".
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (a == "-h" || a == "--help")) {
            return CommandLine{CommandLine::Action::Help, std::nullopt, {}};
        } else if (!optionsEnded && (a == "-V" || a == "--version")) {
            return CommandLine{CommandLine::Action::Version, std::nullopt, {}};
        } else if (!optionsEnded && a.size() > 1 && a.front() == '-') {
            return badUsage("未知选项“" + text::utf8ToGbLossy(a) + "”。\n");
        } else {
            links.push_back(a);
        }
    }
    if (links.size() > 1) {
        return badUsage("只能给出一个链接。\n");
    }
    // With no arguments the result is the default CommandLine: Run, with no link and no message.
    return links.empty() ? CommandLine{} : withLink(links.front());
}

std::string helpText() {
    return "用法：lumaro [选项] [ftp://[用户名[:密码]@]服务器[:端口][/路径]]\n"
           "      lumaro [选项] [sftp://[用户名[:密码]@]服务器[:端口][/路径]]\n"
           "\n"
           "打开 Lumaro 的主窗口。给出 ftp:// 或 sftp:// 链接时，连接到链接中的服务器并进入\n"
           "该目录；链接中的服务器和密码只用于本次运行，不会保存。sftp:// 链接的默认端口\n"
           "是 22，不写用户名时使用本机的用户名。\n"
           "\n"
           "选项：\n"
           "  -h, --help     显示本帮助并退出\n"
           "  -V, --version  显示版本并退出\n"
           "\n"
           "设置文件 wangluo.ini 和服务器资料 ipsjk.edb 保存在 $XDG_CONFIG_HOME/lumaro\n"
           "（未设定时为 ~/.config/lumaro）；程序所在目录可写并已有其中一个文件时，\n"
           "两个文件都留在程序所在目录。\n";
}

std::string versionText() {
    return std::string("Lumaro ") + LUMARO_VERSION + "\n";
}

}  // namespace lumaro::frame
