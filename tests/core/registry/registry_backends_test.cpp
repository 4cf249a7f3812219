// One table of cases read through cRegistryKey and held against every
// registry backend of the build: the in-memory tree everywhere, and on
// Windows the system registry itself, its keys written there through the
// Win32 API. Both must answer alike.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/app/cp1252.h"
#include "core/registry/c_registry_key.h"
#include "core/registry/memory_registry.h"

#ifdef _WIN32
#include "core/registry/win32_registry.h"
#endif

namespace ambrelo::registry {
namespace {

// A string of one NUL character, built with an explicit length because a literal would end at it.
// Appended to text, it gives the terminator that RegData's text data carries.
const std::string kNul(1, '\0');

}  // namespace

// Lists shown as their elements when a comparison fails.
void PrintTo(const RegList& list, std::ostream* out) {
    *out << "{";
    // A text item is shown in quotes; any other item is printed as a double.
    for (const RegItem& item : list.items) {
        if (const auto* text = std::get_if<std::string>(&item)) *out << " \"" << *text << "\"";
        else *out << " " << std::get<double>(item);
    }
    *out << " }";
}

namespace {

// Wraps plain strings as RegList text items, moved out of the by-value copy, so expected lists can
// be written briefly.
RegList texts(std::vector<std::string> items) {
    RegList list;
    for (auto& item : items) list.items.emplace_back(std::move(item));
    return list;
}

// Builds a test tree under HKEY_CURRENT_USER and offers the backend that
// reads it. Text data is UTF-8 with its NUL terminators, as RegData has it.
class TreeWriter {
public:
    // Virtual, so that destroying a writer through the base pointer runs the Win32 writer's
    // destructor and removes its tree.
    virtual ~TreeWriter() = default;
    // The path is relative to HKEY_CURRENT_USER, as is every path the fixture hands over.
    virtual void key(const std::string& path) = 0;
    virtual void value(const std::string& path, const std::string& name, const RegData& data) = 0;
    // The backend that cRegistryKey reads from, seeing what key and value wrote.
    virtual RegistryBackend& backend() = 0;
};

class MemoryTreeWriter : public TreeWriter {
public:
    void key(const std::string& path) override { m_tree.addKey(kHkeyCurrentUser, path); }
    void value(const std::string& path, const std::string& name, const RegData& data) override {
        m_tree.putValue(kHkeyCurrentUser, path, name, data);
    }
    RegistryBackend& backend() override { return m_tree; }

private:
    // One object both receives the writes and serves as the backend, so reads see the tree
    // directly.
    MemoryRegistry m_tree;
};

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
    // An empty input returns at once. Otherwise the first call measures the UTF-16 length and the
    // second fills a buffer of that size. The explicit length means a NUL inside the input comes
    // through as a wide NUL.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// Writes through the registry's own Unicode functions, so that the
// accessor's way through the ANSI ones is what is under test.
class Win32TreeWriter : public TreeWriter {
public:
    explicit Win32TreeWriter(std::string base) : m_base(std::move(base)) {}
    // Deletes the whole test tree with its sub keys, so each run leaves nothing in the user's
    // registry.
    ~Win32TreeWriter() override { RegDeleteTreeW(HKEY_CURRENT_USER, wide(m_base).c_str()); }

    // Only the key's existence matters, so the handle is closed right away.
    void key(const std::string& path) override { RegCloseKey(create(path)); }
    void value(const std::string& path, const std::string& name, const RegData& data) override {
        const HKEY key = create(path);
        // Text types go through UTF-16 for the Unicode setter; other types are written byte for
        // byte. The terminating NUL is converted too, so hello plus NUL becomes 6 units, 12 bytes
        // with a 2-byte wchar_t.
        const bool text = data.type == kRegSz || data.type == kRegExpandSz || data.type == kRegMultiSz;
        const std::wstring units = text ? wide(data.bytes) : std::wstring();
        const auto* bytes = text ? reinterpret_cast<const BYTE*>(units.data())
                                 : reinterpret_cast<const BYTE*>(data.bytes.data());
        const std::size_t size = text ? units.size() * sizeof(wchar_t) : data.bytes.size();
        EXPECT_EQ(RegSetValueExW(key, wide(name).c_str(), 0, data.type, bytes, DWORD(size)), ERROR_SUCCESS)
            << path << " " << name;
        RegCloseKey(key);
    }
    RegistryBackend& backend() override { return m_registry; }

private:
    HKEY create(const std::string& path) {
        HKEY key = nullptr;
        // Opens the key, or creates it together with any missing keys along the path. A failure is
        // recorded, and the handle is still returned to the caller.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    std::string m_base;
    Win32Registry m_registry;
};
#endif

// Test programs may run side by side against one registry: each keeps to a
// tree of its own.
std::string baseKey() {
    // Called while a test runs, from the fixture's member initializer. For a parameterised test,
    // the suite name carries the Backend prefix and the test name carries the backend, so the
    // memory and win32 runs of one test get separate keys.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Software\\Ambrelo Tests\\") + test->test_suite_name() + "." + test->name();
}

// The parameter list of every test below: memory on every platform, with win32 added on Windows.
const std::string kBackends[] = {
    "memory",
#ifdef _WIN32
    "win32",
#endif
};

std::unique_ptr<TreeWriter> makeWriter([[maybe_unused]] const std::string& backend,
                                       [[maybe_unused]] const std::string& base) {
#ifdef _WIN32
    // Any other name, and every name off Windows, gets the in-memory tree; the parameters go
    // unused there, hence the attribute.
    if (backend == "win32") return std::make_unique<Win32TreeWriter>(base);
#endif
    return std::make_unique<MemoryTreeWriter>();
}

class RegistryBackends : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The writer is made first because cRegistryKey is built on the backend it owns. base is
        // already set, being declared before writer.
        writer = makeWriter(GetParam(), base);
        key = std::make_unique<cRegistryKey>(writer->backend());
    }
    void TearDown() override { key.reset(); }  // closes its key before the tree goes

    // An empty path names the test's base key itself; at("A\\B") gives base followed by \A\B.
    std::string at(const std::string& path) const { return path.empty() ? base : base + "\\" + path; }
    void put(const std::string& path, const std::string& name, std::uint32_t type, const std::string& bytes) {
        writer->value(at(path), name, RegData{type, bytes});
    }

    const std::string base = baseKey();
    std::unique_ptr<TreeWriter> writer;
    std::unique_ptr<cRegistryKey> key;
};

// Every byte value from 0 to 255 once, in order, so the binary value spans all of CP1252.
std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    return bytes;
}

TEST_P(RegistryBackends, EveryValueTypeReadsTheSame) {
    const std::string longText(100000, 'L');
    const std::string longBinary(70000, '\xA5');
    std::string longHex;
    for (std::size_t i = 0; i < longBinary.size(); ++i) longHex += "A5 ";
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string bytes;
        bool binStr;
        RegResult expected;
    };
    // Binary data comes back as hex pairs, each followed by a space, so 0A FF reads as "0A FF ",
    // unless binStr asks for the bytes; then REG_BINARY is converted from CP1252 to UTF-8, while a
    // DWORD stays raw. REG_DWORD_BIG_ENDIAN comes back converted even without binStr: 0xE9 becomes
    // C3 A9 and the other bytes stay. Unhandled types give a Not defined text; QWORD gives only
    // its type number.
    const Case cases[] = {
        {"Text", kRegSz, "hello" + kNul, false, std::string("hello")},
        {"Accented", kRegSz, "Clé d'été « € »" + kNul, false, std::string("Clé d'été « € »")},
        {"", kRegSz, "the default value" + kNul, false, std::string("the default value")},
        {"Expand", kRegExpandSz, "%APPDATA%\\Brevano" + kNul, false, std::string("%APPDATA%\\Brevano")},
        {"EmptyText", kRegSz, kNul, false, std::string()},
        {"NoBytes", kRegSz, "", false, std::string()},
        {"Dword", kRegDword, std::string("\x01\0\0\0", 4), false, std::string("01 00 00 00 ")},
        {"DwordBin", kRegDword, std::string("\x01\0\0\0", 4), true, std::string("\x01\0\0\0", 4)},
        {"BigEndian", kRegDwordBigEndian, std::string("\0\0\x01\xE9", 4), false,
         std::string("\0\0\x01\xC3\xA9", 5)},
        {"Binary", kRegBinary, "\x0A\xFF", false, std::string("0A FF ")},
        {"BinaryString", kRegBinary, allBytes(), true, app::cp1252ToUtf8(allBytes())},
        {"EmptyBinary", kRegBinary, "", false, std::string()},
        {"Multi", kRegMultiSz, "a" + kNul + "b" + kNul + kNul, false, texts({"a", "b", ""})},
        {"MultiAccented", kRegMultiSz, "é" + kNul + kNul, false, texts({"é", ""})},
        {"None", kRegNone, "x", false, std::string("Not defined value_type=REG_NONE")},
        {"Link", kRegLink, "x", false, std::string("Not defined value_type=REG_LINK")},
        {"Resources", kRegResourceList, "r", false, std::string("Not defined value_type=REG_RESOURCE_LIST")},
        {"Descriptor", kRegFullResourceDescriptor, "d", false,
         std::string("Not defined value_type=REG_FULL_RESOURCE_DESCRIPTOR")},
        {"Requirements", kRegResourceRequirementsList, "q", false,
         std::string("Not defined value_type=REG_RESOURCE_REQUIREMENTS_LIST")},
        {"Qword", kRegQword, std::string("\x01\0\0\0\0\0\0\0", 8), false, std::string("value_type=11")},
        {"LongText", kRegSz, longText + kNul, false, longText},
        {"LongBinary", kRegBinary, longBinary, false, longHex},
    };
    // Every value goes under one key before it is opened; the empty name is the key's default
    // value. Both an empty text and one with no bytes read as an empty string, and a
    // multi-string's final double NUL leaves an empty last item.
    for (const Case& c : cases) put("Values", c.name, c.type, c.bytes);

    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("Values")));
    for (const Case& c : cases) EXPECT_EQ(key->GetValue(c.name, c.binStr), c.expected) << '"' << c.name << '"';
    // A missing value reads as the empty result.
    EXPECT_TRUE(isEmptyResult(key->GetValue("Missing")));
    EXPECT_EQ(key->GetValue("TEXT"), RegResult(std::string("hello"))) << "names ignore case";
}

TEST_P(RegistryBackends, NamesIgnoreTheCaseOfAccentedLettersToo) {
    put("Clé", "Évêque", kRegSz, "x" + kNul);
    // Case folding covers accented letters too, in the key path and in value names.
    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("CLÉ")));
    EXPECT_EQ(key->GetValue("éVÊQUE"), RegResult(std::string("x")));
}

TEST_P(RegistryBackends, SubKeysListByNameWhateverTheirCase) {
    for (const char* name : {"beta", "Zulu", "00000010", "Alpha", "gamma", "00000002"}) {
        writer->key(at("Order\\" + std::string(name)));
    }
    // Values have no order the system promises (Windows lists them as they
    // were made, Wine by name): only which names come back is compared.
    for (const char* name : {"zeta", "Alpha", "Mid", "00000003"}) put("Order", name, kRegSz, kNul);

    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("Order")));
    // Sub keys come back sorted character by character, ignoring case, so 00000002 precedes
    // 00000010 and beta falls between Alpha and gamma. Values are sorted here before comparing.
    EXPECT_EQ(key->GetAllSubDirectories(),
              RegResult(texts({"00000002", "00000010", "Alpha", "beta", "gamma", "Zulu"})));
    EXPECT_EQ(cRegistryKey::SortArrayAscending(key->GetAllValues()),
              RegResult(texts({"00000003", "Alpha", "Mid", "zeta"})));

    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("Order\\beta")));
    // A key with no sub keys and no values gives empty lists.
    EXPECT_EQ(key->GetAllSubDirectories(), RegResult(RegList{}));  // never filled
    EXPECT_EQ(key->GetAllValues(), RegResult(RegList{}));
}

TEST_P(RegistryBackends, EnumerationBuffersBoundTheNames) {
    const std::string longest(255, 'k');  // the longest key name there is
    // 255 characters: the sub key buffer still lists it.
    writer->key(at("Names\\" + longest));
    // Value names: 239 characters and the NUL fill the 240 offered; a name
    // of 240 ends the listing. Characters, not UTF-8 bytes, count.
    put("Names", std::string(238, 'a') + "é", kRegSz, kNul);
    put("Names", std::string(240, 'b'), kRegSz, kNul);
    put("Names", "c", kRegSz, kNul);

    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("Names")));
    EXPECT_EQ(key->GetAllSubDirectories(), RegResult(texts({longest})));
    // Only the first name comes back, so c, written after the 240-character name, is not listed
    // either.
    EXPECT_EQ(key->GetAllValues(), RegResult(texts({std::string(238, 'a') + "é"})));
}

TEST_P(RegistryBackends, MailAccountKeysOneToNine) {
    const std::string accounts = "Internet Account Manager\\Accounts\\";
    // Written from 9 down to 1, so the sorted listing at the end does not follow creation order.
    for (int n = 9; n >= 1; --n) {
        const std::string path = accounts + "0000000" + std::to_string(n);
        const std::string digit = std::to_string(n);
        put(path, "SMTP Server", kRegSz, "smtp" + digit + ".example.org" + kNul);
        put(path, "POP3 User Name", kRegSz, "user" + digit + kNul);
        put(path, "SMTP Display Name", kRegSz, "Zoé " + digit + kNul);
        put(path, "SMTP Email Address", kRegSz, "zoe" + digit + "@example.org" + kNul);
    }
    put(accounts + "00000005", "Account Name", kRegSz, "five" + kNul);

    for (int n = 1; n <= 9; ++n) {
        const std::string digit = std::to_string(n);
        ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at(accounts + "0000000" + digit))) << n;
        EXPECT_EQ(resultText(key->GetValue("SMTP Server")), "smtp" + digit + ".example.org");
        EXPECT_EQ(resultText(key->GetValue("POP3 User Name")), "user" + digit);
        EXPECT_EQ(resultText(key->GetValue("SMTP Display Name")), "Zoé " + digit);
        EXPECT_EQ(resultText(key->GetValue("SMTP Email Address")), "zoe" + digit + "@example.org");
        EXPECT_TRUE(key->CloseRegistry());
    }
    // 000000010 has nine characters and no such key exists, so the open fails.
    EXPECT_FALSE(key->OpenRegistry(kHkeyCurrentUser, at(accounts + "000000010")));
    // The path ends in a backslash, which the open accepts.
    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at(accounts)));
    EXPECT_EQ(key->GetAllSubDirectories(),
              RegResult(texts({"00000001", "00000002", "00000003", "00000004", "00000005", "00000006",
                               "00000007", "00000008", "00000009"})));
}

TEST_P(RegistryBackends, ParentKeyWalkClimbsToTheTop) {
    put("A", "Level", kRegSz, "A" + kNul);
    put("A\\B", "Level", kRegSz, "B" + kNul);
    put("A\\B\\C", "Level", kRegSz, "C" + kNul);

    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("A\\B\\C")));
    for (const char* level : {"B", "A"}) {
        // Climbing gives an empty result and leaves the parent open, with its own values readable.
        EXPECT_TRUE(isEmptyResult(key->GoToParentKey()));
        EXPECT_TRUE(key->IsOpen());
        EXPECT_EQ(key->GetValue("Level"), RegResult(std::string(level)));
    }
    EXPECT_EQ(key->SubDirectory(), at("A"));
    // Climbs through the base key's remaining levels; each step must keep a key open.
    while (key->SubDirectory().find('\\') != std::string::npos) {
        key->GoToParentKey();
        ASSERT_TRUE(key->IsOpen()) << key->SubDirectory();
    }
    // Software is the first component of every base key, so the climb ends there; SubDirectory
    // holds the path without its root.
    EXPECT_EQ(key->SubDirectory(), "Software");
    key->GoToParentKey();  // one level: nothing to climb to
    EXPECT_EQ(key->SubDirectory(), "Software");
    EXPECT_TRUE(key->IsOpen());
    EXPECT_EQ(key->RegistryRootKey(), kHkeyCurrentUser);
}

TEST_P(RegistryBackends, OpeningFollowsTheRegistrysPathRules) {
    writer->key(at("P\\Q"));
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {at("P\\Q"), true},
        {at("p\\q"), true},
        {at("P\\Q\\"), true},   // a trailing backslash is accepted
        {"\\" + at("P"), false},  // a leading one is not
        {at("P\\Missing"), false},
        {at("P\\Q\\Missing\\Deeper"), false},
    };
    for (const Case& c : cases) {
        // A failed open leaves no key open, even right after a successful one; a root of 0 is
        // refused the same way.
        EXPECT_EQ(key->OpenRegistry(kHkeyCurrentUser, c.path), c.opens) << c.path;
        EXPECT_EQ(key->IsOpen(), c.opens) << c.path;
    }
    EXPECT_FALSE(key->OpenRegistry(0, at("P")));
    EXPECT_FALSE(key->IsOpen());
}

TEST_P(RegistryBackends, TheReadingOpenRefusesWritesButNotDeletingAnEmptySubKey) {
    put("W", "Kept", kRegSz, "kept" + kNul);
    writer->key(at("W\\Leaf"));
    writer->key(at("W\\Branch\\Leaf"));

    // OpenRegistry gives read access: creating or deleting values fails, and deleting a sub key
    // succeeds only when it exists and has no sub keys of its own. leaf matches Leaf because names
    // ignore case.
    ASSERT_TRUE(key->OpenRegistry(kHkeyCurrentUser, at("W")));
    // Creating a sub key through it is refused by Windows, not by Wine: the
    // in-memory test covers that one.
    EXPECT_FALSE(key->CreateValue("New", std::string("v"), kRegSz));
    EXPECT_FALSE(key->DeleteValue("Kept"));
    EXPECT_FALSE(key->DeleteDirectory("Branch"));  // it still has a sub key
    EXPECT_FALSE(key->DeleteDirectory("Missing"));
    EXPECT_TRUE(key->DeleteDirectory("leaf"));
    // The refused calls changed nothing: Kept and Branch remain, and only Leaf is gone.
    EXPECT_EQ(key->GetValue("Kept"), RegResult(std::string("kept")));
    EXPECT_EQ(key->GetAllSubDirectories(), RegResult(texts({"Branch"})));
    EXPECT_EQ(key->GetAllValues(), RegResult(texts({"Kept"})));
}

// Each backend name becomes the suffix of the test names, and so of the base keys.
INSTANTIATE_TEST_SUITE_P(Backend, RegistryBackends, ::testing::ValuesIn(kBackends),
                         [](const auto& backend) { return backend.param; });

}  // namespace
}  // namespace ambrelo::registry
