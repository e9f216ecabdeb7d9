/*
 * Builds the About text from a fixed description followed by the LUMARO_VERSION macro. Shows the
 * help and About texts in message boxes without an icon through the given Dialogs.
 */
#include "frame/help_boxes.h"

namespace lumaro::frame {

std::string programVersion() {
    return LUMARO_VERSION;
}

std::string aboutText() {
    return "Lumaro 是一个 FTP 文件管理器：左边是本地文件，右边是 FTP 服务器上的文件，"
           "可以上传和下载文件与文件夹，在服务器上创建、重命名和删除目录，"
           "并在服务器管理窗口中保存常用的服务器。\n\n版本 " +
           programVersion();
}

void showHelpBox(ui::Dialogs& dialogs) {
    dialogs.messageBox(kHelpCaption, kHelpText, ui::MessageIcon::None);
}

void showAboutBox(ui::Dialogs& dialogs) {
    dialogs.messageBox(kAboutCaption, aboutText(), ui::MessageIcon::None);
}

}  // namespace lumaro::frame
