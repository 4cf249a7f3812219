/*
 * Finds Thunderbird's default profile through profiles.ini, loads that profile's prefs.js into a
 * map from pref name to value, and turns the SMTP server prefs into ThunderbirdSmtpAccount
 * records. readThunderbirdAccounts runs defaultProfileFolder, then readWholeFile, then
 * parsePrefsJs, then smtpAccountsFromPrefs, and returns an empty list if any step finds nothing.
 * Server ids come from "mail.smtpservers", or from the pref keys when that list is empty. Each
 * server is paired with the first identity, in account order, that sends through it.
 */
#include "core/registry/thunderbird_accounts.h"

#include <algorithm>
#include <set>

#include "core/app/file_io.h"
#include "core/app/paths.h"
#include "core/app/text_utils.h"
#include "core/app/ini_document.h"
#include "core/registry/prefs_js.h"

namespace ambrelo::registry {

namespace {

using Prefs = std::map<std::string, std::string>;

constexpr std::size_t kMaxProfilesIniBytes = 1024 * 1024;
constexpr std::size_t kMaxPrefsBytes = 32 * 1024 * 1024;
constexpr const char* kServerPrefix = "mail.smtpserver.";
constexpr const char* kIdentityPrefix = "mail.identity.";

// A missing pref reads as the empty string, so callers cannot tell an absent pref from an empty
// one.
std::string pref(const Prefs& prefs, const std::string& name) {
    const auto it = prefs.find(name);
    return it == prefs.end() ? std::string() : it->second;
}

// Splits on commas, trims spaces and drops empty items, so " a, ,b," gives {"a","b"}. The loop
// runs while start <= size so that the item after the last comma is read too. An empty text gives
// no items.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t stop = std::min(text.find(',', start), text.size());
        const std::string item = app::trimSpaces(std::string_view(text).substr(start, stop - start));
        if (!item.empty()) items.push_back(item);
        start = stop + 1;
    }
    return items;
}

// "smtp2" before "smtp10": by length, then by text.
bool naturalLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Ids found as "<prefix><id>.<field>", in natural order.
std::vector<std::string> idsWithPrefix(const Prefs& prefs, const std::string& prefix) {
    std::set<std::string> ids;
    // lower_bound on the sorted map jumps to the first key with the prefix, and the loop stops at
    // the first key without it. For example, "mail.smtpserver.smtp1.hostname" yields "smtp1".
    for (auto it = prefs.lower_bound(prefix); it != prefs.end() && it->first.starts_with(prefix); ++it) {
        const std::size_t dot = it->first.find('.', prefix.size());
        // A key with no dot after the id, or with an empty id such as "mail.identity..x", is
        // skipped. The set keeps one copy of each id, however many fields that id has.
        if (dot != std::string::npos && dot > prefix.size()) {
            ids.insert(it->first.substr(prefix.size(), dot - prefix.size()));
        }
    }
    std::vector<std::string> ordered(ids.begin(), ids.end());
    // The set orders ids as plain text, which puts "smtp10" before "smtp2". The natural sort puts
    // "smtp2" first.
    std::sort(ordered.begin(), ordered.end(), naturalLess);
    return ordered;
}

// Keeps first-seen order and skips ids already present, using a linear search.
void appendMissing(std::vector<std::string>& list, const std::vector<std::string>& more) {
    for (const std::string& id : more) {
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    }
}

// Identities in the order of the accounts that own them, then any others.
std::vector<std::string> identityOrder(const Prefs& prefs) {
    std::vector<std::string> order;
    // Walks the accounts in the order given by mail.accountmanager.accounts and appends each
    // account's identities.
    for (const std::string& account : commaList(pref(prefs, "mail.accountmanager.accounts"))) {
        appendMissing(order, commaList(pref(prefs, "mail.account." + account + ".identities")));
    }
    // Identities that no account lists come last, in natural order.
    appendMissing(order, idsWithPrefix(prefs, kIdentityPrefix));
    return order;
}

// An unset or unparsable port gives 0 from atol. That value, or any port outside 1–65535, falls
// back to 465 when try_ssl is "3" and to 25 otherwise. Port 25 is left out of the result. A host
// containing a colon is bracketed, so "::1" on port 587 gives "[::1]:587".
std::string serverAddress(const Prefs& prefs, const std::string& id) {
    const std::string base = kServerPrefix + id + ".";
    const std::string host = pref(prefs, base + "hostname");
    long port = std::atol(pref(prefs, base + "port").c_str());
    if (port <= 0 || port > 65535) port = pref(prefs, base + "try_ssl") == "3" ? 465 : 25;
    if (port == 25) return host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Takes the name and address of the first identity, in the given order, that sends through this
// server. An identity with no smtpServer counts as using mail.smtp.defaultserver. When no identity
// matches, displayName and email stay empty.
ThunderbirdSmtpAccount accountFor(const Prefs& prefs, const std::string& serverId,
                                  const std::vector<std::string>& identities) {
    ThunderbirdSmtpAccount account;
    account.server = serverAddress(prefs, serverId);
    account.userName = pref(prefs, kServerPrefix + serverId + ".username");
    const std::string defaultServer = pref(prefs, "mail.smtp.defaultserver");
    for (const std::string& identity : identities) {
        const std::string base = kIdentityPrefix + identity + ".";
        std::string uses = pref(prefs, base + "smtpServer");
        if (uses.empty()) uses = defaultServer;
        if (uses != serverId) continue;
        account.displayName = pref(prefs, base + "fullName");
        account.email = pref(prefs, base + "useremail");
        break;
    }
    return account;
}

// An empty path stays empty. A relative path not starting with '/' is joined to the Thunderbird
// folder.
std::string resolveProfilePath(const std::string& folder, const std::string& path, bool relative) {
    if (path.empty()) return {};
    return relative && path.front() != '/' ? folder + "/" + path : path;
}

}  // namespace

std::vector<ThunderbirdSmtpAccount> smtpAccountsFromPrefs(const Prefs& prefs) {
    std::vector<std::string> servers = commaList(pref(prefs, "mail.smtpservers"));
    // Without mail.smtpservers, every server id found in the keys is used, in natural order.
    if (servers.empty()) servers = idsWithPrefix(prefs, kServerPrefix);
    const std::vector<std::string> identities = identityOrder(prefs);
    std::vector<ThunderbirdSmtpAccount> accounts;
    for (const std::string& id : servers) {
        if (pref(prefs, kServerPrefix + id + ".hostname").empty()) continue;
        accounts.push_back(accountFor(prefs, id, identities));
    }
    return accounts;
}

std::optional<std::string> defaultProfileFolder(const std::string& thunderbirdFolder) {
    const auto bytes = app::readWholeFile(thunderbirdFolder + "/profiles.ini", kMaxProfilesIniBytes);
    if (!bytes) return std::nullopt;
    const app::IniDocument ini(*bytes);
    const std::vector<std::string> sections = ini.sectionNames();
    for (const std::string& section : sections) {
        // First pass: the Default of an [Install…] section, matched case-insensitively, wins. Its
        // path is treated as relative unless it starts with '/'.
        if (!app::lowerAscii(section).starts_with("install")) continue;
        const std::string path = ini.get(section, "Default").value_or("");
        if (!path.empty()) return resolveProfilePath(thunderbirdFolder, path, true);
    }
    // Second pass over [Profile…] sections, in the order sectionNames gives. IsRelative counts as
    // true unless it is "0". A profile with Default=1 wins; otherwise the first usable path is
    // returned, or nullopt if there is none.
    std::optional<std::string> first;
    for (const std::string& section : sections) {
        if (!app::lowerAscii(section).starts_with("profile")) continue;
        const std::string path = resolveProfilePath(
            thunderbirdFolder, ini.get(section, "Path").value_or(""),
            ini.get(section, "IsRelative").value_or("1") != "0");
        if (path.empty()) continue;
        if (ini.get(section, "Default").value_or("") == "1") return path;
        if (!first) first = path;
    }
    return first;
}

std::vector<ThunderbirdSmtpAccount> readThunderbirdAccounts(const std::string& thunderbirdFolder) {
    const auto profile = defaultProfileFolder(thunderbirdFolder);
    if (!profile) return {};
    const auto prefs = app::readWholeFile(*profile + "/prefs.js", kMaxPrefsBytes);
    if (!prefs) return {};
    return smtpAccountsFromPrefs(parsePrefsJs(*prefs));
}

}  // namespace ambrelo::registry
