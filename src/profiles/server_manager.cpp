#include "profiles/server_manager.h"

#include <algorithm>

#include "app/message_caption.h"
#include "platform/text/encoding.h"
#include "platform/text/number_format.h"
#include "profiles/private_file.h"
#include "profiles/profile_fields.h"
#include "profiles/server_list_rules.h"

namespace lumaro::profiles {

namespace keys = app::settings_keys;

ServerManager::ServerManager(ServerManagerDeps deps)
    : m_deps(std::move(deps)), m_w(m_deps.window) {}

void ServerManager::wire() {
    ui::ServerManagerWindow& w = m_w;
    // One line per event of the window: what the user did → what it does. Every handler runs
    // on the user-interface thread, which raises these events.
    // clang-format off
    w.window.created.subscribe(               [this] { listProfiles(); });
    w.window.aboutToBeDestroyed.subscribe(    [this] { closeStore(); });
    w.组合框_服务器名称.itemPicked.subscribe( [this](int) { loadProfileIntoFields(); });
    w.组合框_协议.itemPicked.subscribe(       [this](int) { followProtocolWithPort(); });
    w.按钮4.clicked.subscribe(                [this] { saveProfile(); });           // "保存"
    w.按钮5.clicked.subscribe(                [this] { deleteProfile(); });         // "删除"
    w.按钮3.clicked.subscribe(                [this] { connectToShownServer(); });  // "连接"
    w.按钮2.clicked.subscribe(                [this] { cancel(); });                // "取消"
    // clang-format on
}

void ServerManager::open() {
    ui::Window& window = m_w.window;
    if (!m_deps.owner.isOpen()) {
        return;
    }
    if (window.isOpen()) {
        window.open();  // restored if minimised and brought to the front; nothing is rebuilt
        return;
    }
    window.open();
    window.created.fire();
}

std::string ServerManager::storePath() const {
    std::string path = m_deps.storeDirectory;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + std::string(ProfileStore::kFileName);
}

void ServerManager::listProfiles() {
    ui::ComboBox& names = m_w.组合框_服务器名称;
    for (const std::string& name :
         legacyServerNames(m_deps.settings.read(keys::kLegacyServerNames))) {
        names.addItem(name);
    }
    ProfileStore& store = m_deps.store;
    const std::string path = storePath();
    if (!pathExists(text::toUtf8(path))) {
        for (const ProfileField& f : kProfileFields) {
            store.addField(f.name, FieldType::Text, f.width);
        }
        store.addField(kProtocolField.name, FieldType::Text, kProtocolField.width);
        store.create(path);  // a failure shows as the failed open below
    }
    if (!store.open(path)) {
        return;
    }
    for (store.goFirst(); !store.isAfterLast(); store.skip()) {
        names.addItem(store.readField(kFieldName));
    }
    // Selecting this way raises no event, so the profile is loaded here.
    names.setSelectedIndex(
        rememberedSelection(m_deps.settings.read(keys::kSelectedServer, "-1"), names.itemCount()));
    loadProfileIntoFields();
}

void ServerManager::loadProfileIntoFields() {
    const int selected = m_w.组合框_服务器名称.selectedIndex();
    if (selected < 0 || !findProfile(m_w.组合框_服务器名称.itemText(selected))) {
        return;  // nothing selected, or a name without a profile (a legacy one)
    }
    ProfileStore& store = m_deps.store;
    m_w.编辑框_服务器地址.setText(store.readField(kFieldAddress));
    m_w.编辑框_端口.setText(store.readField(kFieldPort));
    m_w.编辑框_用户名.setText(store.readField(kFieldUser));
    m_w.编辑框_密码.setText(store.readField(kFieldPassword));
    showProtocol(protocolOfStoredText(store.readField(kFieldProtocol)));
    m_deps.settings.write(keys::kSelectedServer, text::formatInteger(selected));
}

void ServerManager::saveProfile() {
    if (m_w.编辑框_服务器地址.text().empty() || m_w.组合框_服务器名称.text().empty() ||
        m_w.编辑框_用户名.text().empty() || passwordMissing()) {
        tell("请输入完整信息再保存", ui::MessageIcon::None);
        return;
    }
    // A server is kept only when "连接" can use it: refused here as the connect refuses it.
    if (const char* refusal = connectionRefusal(shownFields())) {
        tell(refusal, ui::MessageIcon::None);
        return;
    }
    // A file from before SFTP came has no protocol field: its servers are all FTP, and it
    // stays as it is until a server of it is saved as SFTP.
    if (shownProtocol() == ftp_session::Protocol::Sftp && !hasField(kFieldProtocol) &&
        !m_deps.store.appendField(kProtocolField.name, FieldType::Text, kProtocolField.width)) {
        tell("保存失败", ui::MessageIcon::Information);
        return;
    }
    const std::string name = fitToWidth(m_w.组合框_服务器名称.text(), kNameWidth);
    if (findProfile(name)) {
        // Updating is silent; only a failed write is told, so no edit is lost unnoticed.
        if (!m_deps.store.modifyRecord(shownValues(true))) {
            tell("保存失败", ui::MessageIcon::Information);
        }
        return;
    }
    if (!m_deps.store.addRecord(shownValues(false))) {
        tell("保存失败", ui::MessageIcon::Information);
        return;
    }
    m_w.组合框_服务器名称.addItem(name);
    tell("已保存", ui::MessageIcon::Information);
}

void ServerManager::deleteProfile() {
    ui::ComboBox& names = m_w.组合框_服务器名称;
    const int selected = names.selectedIndex();
    if (selected < 0) {
        tell("请选择要删除的服务器名", ui::MessageIcon::None);
        return;
    }
    if (!findProfile(names.itemText(selected))) {
        return;  // a legacy name: it stays in the list
    }
    // A profile that could not be deleted stays listed, so the list never shows less than the
    // file holds.
    if (!m_deps.store.deleteRecord()) {
        tell("删除失败", ui::MessageIcon::Information);
        return;
    }
    m_deps.store.purgeDeleted();
    names.removeItem(selected);
    const int remaining = names.itemCount();
    if (remaining == 0) {
        emptyAllBoxes();
        return;
    }
    names.setSelectedIndex(std::min(selected, remaining - 1));
    loadProfileIntoFields();
}

void ServerManager::connectToShownServer() {
    if (m_w.编辑框_服务器地址.text().empty() || m_w.编辑框_用户名.text().empty() ||
        passwordMissing()) {
        tell("请输入完整信息!", ui::MessageIcon::None);
        return;
    }
    const ftp::ConnectionFields shown = shownFields();
    // The connection string separates its pieces by "|"; only the password, the last piece,
    // can hold one and still be read back whole. No value may hold a line break.
    if (const char* refusal = connectionRefusal(shown)) {
        tell(refusal, ui::MessageIcon::None);
        return;
    }
    m_deps.settings.write(keys::kConnectionString, ftp::formatConnectionString(shown));
    ftp::ConnectionManager& connection = m_deps.connection;
    connection.useStoredServer();  // the user's pick replaces the server of a link
    connection.connectOnWorker(m_deps.workers);
    m_w.window.close();
}

void ServerManager::cancel() {
    m_w.window.close();
}

void ServerManager::closeStore() {
    m_deps.store.close();
}

bool ServerManager::findProfile(const std::string& name) {
    // Names are kept at most the name field's width, so a longer name is looked up as stored.
    m_deps.store.goFirst();
    return m_deps.store.find(FieldEquals{kFieldName, fitToWidth(name, kNameWidth)});
}

ftp::ConnectionFields ServerManager::shownFields() const {
    return {m_w.组合框_服务器名称.text(), m_w.编辑框_服务器地址.text(), m_w.编辑框_端口.text(),
            m_w.编辑框_用户名.text(),     m_w.编辑框_密码.text(),       shownProtocol()};
}

// One value per field of the open file, in its order. A field this program does not know (a
// later version's) keeps what the record holds when `onRecord`, else it is empty.
std::vector<std::string> ServerManager::shownValues(bool onRecord) const {
    const std::pair<const char*, std::string> shown[] = {
        {kFieldName, fitToWidth(m_w.组合框_服务器名称.text(), kNameWidth)},
        {kFieldAddress, m_w.编辑框_服务器地址.text()},
        {kFieldPort, m_w.编辑框_端口.text()},
        {kFieldUser, m_w.编辑框_用户名.text()},
        {kFieldPassword, m_w.编辑框_密码.text()},
        {kFieldProtocol, storedTextOfProtocol(shownProtocol())},
    };
    std::vector<std::string> values;
    for (const FieldDefinition& field : m_deps.store.fields()) {
        const auto known = std::find_if(std::begin(shown), std::end(shown),
                                        [&](const auto& s) { return field.name == s.first; });
        values.push_back(known != std::end(shown) ? known->second
                         : onRecord               ? m_deps.store.readField(field.name)
                                                  : std::string());
    }
    return values;
}

bool ServerManager::hasField(std::string_view name) const {
    const std::vector<FieldDefinition>& fields = m_deps.store.fields();
    return std::any_of(fields.begin(), fields.end(),
                       [&](const FieldDefinition& f) { return f.name == name; });
}

// An SFTP server may be logged in to with the user's SSH keys or agent alone, so its password
// may be empty; an FTP server always needs one.
bool ServerManager::passwordMissing() const {
    return m_w.编辑框_密码.text().empty() && shownProtocol() != ftp_session::Protocol::Sftp;
}

ftp_session::Protocol ServerManager::shownProtocol() const {
    return protocolOfStoredText(m_w.组合框_协议.text());
}

void ServerManager::showProtocol(ftp_session::Protocol protocol) {
    m_w.组合框_协议.setSelectedIndex(protocol == ftp_session::Protocol::Sftp ? 1 : 0);
}

// The port box follows a picked protocol while it holds the other protocol's default port.
void ServerManager::followProtocolWithPort() {
    m_w.编辑框_端口.setText(portAfterProtocolPick(m_w.编辑框_端口.text(), shownProtocol()));
}

void ServerManager::emptyAllBoxes() {
    m_w.组合框_服务器名称.setText("");
    m_w.编辑框_服务器地址.setText("");
    m_w.编辑框_端口.setText("");
    m_w.编辑框_用户名.setText("");
    m_w.编辑框_密码.setText("");
    showProtocol(ftp_session::Protocol::Ftp);
}

void ServerManager::tell(const char* text, ui::MessageIcon icon) {
    m_w.dialogs.messageBox(std::string(app::kMessageCaption), text, icon);
}

}  // namespace lumaro::profiles
