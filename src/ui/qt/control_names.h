#pragma once
// The names under which screen readers read the controls of the two windows. Buttons keep no
// name of their own, so Qt reads their caption as it stands ("上传", then "停止" while a transfer
// runs). UI thread, right after the window's controls are built.
#include <QString>
#include <vector>

namespace lumaro::ui::qt {

struct MainWindowControls;
struct ServerManagerControls;

void nameMainWindowControls(MainWindowControls& main);
// The names of the status bar's three parts, for StatusBar::create.
std::vector<QString> statusPartNames();
void nameServerManagerControls(ServerManagerControls& server);

}  // namespace lumaro::ui::qt
