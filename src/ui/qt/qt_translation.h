#pragma once
// Qt's own texts in Chinese: the standard buttons of message boxes (确定, 是(&Y), 否(&N)), the
// folder chooser and the edit boxes' context menus come from Qt and read English unless Qt's
// Chinese translation is loaded. Texts the system gives its boxes stay exactly as given.
namespace lumaro::ui::qt {

// Loads qtbase_zh_CN.qm from Qt's translations folder into the running application, once for
// the application's life; further calls do nothing. Call on the user-interface thread after the
// QApplication exists and before any window is built. False when the file is not installed
// (Qt's texts then stay English).
bool installQtChineseTranslation();

}  // namespace lumaro::ui::qt
