/*
 * Keeps the hidden-names option, the menu check mark and the stored setting in step. restore
 * copies the setting into both at start, and toggle flips the check mark, stores it and lists both
 * panes again.
 */
#include "frame/hidden_names_item.h"

namespace lumaro::frame {

void HiddenNamesItem::restore() {
    const bool shown = m.settings.read(app::settings_keys::kShowHidden) == app::kShowHiddenOn;
    m.hiddenNames.setShown(shown);
    m.item.setChecked(shown);
}

void HiddenNamesItem::toggle() {
    const bool shown = !m.item.isChecked();
    m.item.setChecked(shown);
    m.hiddenNames.setShown(shown);
    m.settings.write(app::settings_keys::kShowHidden,
                     shown ? app::kShowHiddenOn : app::kShowHiddenOff);
    m.local.listLocalDirectory();
    m.remote.relistIfConnected();
}

}  // namespace lumaro::frame
