#pragma once
// The check item "显示隐藏文件(&H)": whether both lists show names starting with ".", kept in
// the settings file under "显示隐藏文件" ("真" shows them; absent or any other text does not).
// User-interface thread.

#include "app/hidden_names.h"
#include "app/settings_file.h"
#include "ftp/remote_browser.h"
#include "local/local_browser.h"
#include "ui/menu.h"

namespace lumaro::frame {

struct HiddenNamesItemDeps {
    const app::SettingsFile& settings;
    ui::MenuItem& item;
    app::HiddenNames& hiddenNames;
    local::LocalBrowser& local;
    ftp::RemoteBrowser& remote;
};

class HiddenNamesItem {
public:
    explicit HiddenNamesItem(HiddenNamesItemDeps deps) : m(deps) {}

    // The stored choice into the option and the check mark, before anything is listed.
    void restore();
    // The item chosen: the other choice, stored, and both lists listed again (the remote one
    // only while connected).
    void toggle();

private:
    HiddenNamesItemDeps m;
};

}  // namespace lumaro::frame
