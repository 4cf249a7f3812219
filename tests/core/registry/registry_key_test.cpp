/*
 * Tests cRegistryKey over a MemoryRegistry, an in-memory key tree that counts open handles and can
 * be set to fail queries. Each test opens a key, then checks how values are shaped by type, how
 * failures come back as text, how sub-keys and values are enumerated, and that writes work only
 * through a handle opened with write rights. The fixture seeds one value of each type under kPath
 * plus two child keys. A callback given to cRegistryKey collects the messages it shows the user,
 * so tests can check that nothing was shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry/c_registry_key.h"
#include "core/registry/memory_registry.h"

namespace ambrelo::registry {
namespace {

const std::string kPath = "Software\\Brevano\\Test";
// A one-character string holding NUL, joined with + to build multi-string data, because a NUL
// inside a string literal would end the literal early.
const std::string kNul(1, '\0');

RegList texts(std::vector<std::string> items) {
    RegList list;
    for (auto& item : items) list.items.emplace_back(std::move(item));
    return list;
}

// The lower bound is kept on the list; a list not indexed from 0 is returned unsorted (see the
// sort cases).
RegList numbers(std::vector<double> items, long lowerBound = 0) {
    RegList list{lowerBound, {}};
    for (double item : items) list.items.emplace_back(item);
    return list;
}

class RegistryKeyTest : public ::testing::Test {
protected:
    // Values are added in this order, and the enumeration test expects exactly this order back
    // from GetAllValues.
    RegistryKeyTest() {
        tree.putText(kHkeyCurrentUser, kPath, "Text", "hello");
        tree.putText(kHkeyCurrentUser, kPath, "Expand", "%APPDATA%\\Brevano", kRegExpandSz);
        tree.putValue(kHkeyCurrentUser, kPath, "Dword", RegData{kRegDword, std::string("\x01\0\0\0", 4)});
        tree.putValue(kHkeyCurrentUser, kPath, "BigEndian", RegData{kRegDwordBigEndian, "AB\xE9"});
        tree.putValue(kHkeyCurrentUser, kPath, "Binary", RegData{kRegBinary, "\x0A\xFF"});
        tree.putValue(kHkeyCurrentUser, kPath, "Multi", RegData{kRegMultiSz, "a" + kNul + "b" + kNul + kNul});
        tree.addKey(kHkeyCurrentUser, kPath + "\\Child1");
        tree.addKey(kHkeyCurrentUser, kPath + "\\Child2");
    }

    MemoryRegistry tree;
    std::vector<std::string> shown;
    // Declared after tree and shown so that both are built before key takes a reference to them.
    cRegistryKey key{tree, [this](const std::string& text) { shown.push_back(text); }};
};

TEST_F(RegistryKeyTest, OpenRefusesRootZeroAndMissingPaths) {
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    // Root 0 is refused, yet the key opened on the line before is released (no handles left) while
    // the stored path stays unchanged.
    EXPECT_FALSE(key.OpenRegistry(0, kPath));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(tree.openHandles(), 0u);
    EXPECT_EQ(key.SubDirectory(), kPath);  // root 0 changes nothing else

    // A missing path still records the root and the path, but leaves the key closed, so reads
    // return an empty result and close reports false.
    EXPECT_FALSE(key.OpenRegistry(kHkeyCurrentUser, "Software\\Nowhere"));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.RegistryRootKey(), kHkeyCurrentUser);
    EXPECT_EQ(key.SubDirectory(), "Software\\Nowhere");
    EXPECT_TRUE(isEmptyResult(key.GetValue("Text")));
    EXPECT_FALSE(key.CloseRegistry());
}

TEST_F(RegistryKeyTest, ReopeningReleasesTheKeyHeldBefore) {
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    // Opening again releases the handle held before, so only one stays open; the scoped object
    // below shows that destruction releases its handle too.
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath + "\\Child1"));
    EXPECT_EQ(tree.openHandles(), 1u);
    EXPECT_TRUE(key.CloseRegistry());
    EXPECT_EQ(tree.openHandles(), 0u);
    {
        cRegistryKey scoped(tree);
        ASSERT_TRUE(scoped.OpenRegistry(kHkeyCurrentUser, kPath));
    }
    EXPECT_EQ(tree.openHandles(), 0u);
}

TEST_F(RegistryKeyTest, GetValueShapesEachType) {
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    struct Case { const char* name; bool binStr; RegResult expected; };
    const Case cases[] = {
        {"Text", false, std::string("hello")},
        {"text", false, std::string("hello")},                          // names ignore case
        {"Expand", false, std::string("%APPDATA%\\Brevano")},           // not expanded
        {"Dword", false, std::string("01 00 00 00 ")},
        {"Dword", true, std::string("\x01\0\0\0", 4)},
        {"Binary", false, std::string("0A FF ")},
        {"BigEndian", false, std::string("ABé")},                       // one character per byte
        {"Multi", false, texts({"a", "b", ""})},
        {"Missing", false, RegResult{}},
    };
    // With binStr false, DWORD and binary data come back as two-digit hex bytes, each followed by
    // a space; with binStr true, the raw bytes come back, e.g. four bytes for a DWORD. "a\0b\0\0"
    // becomes a, b and a trailing empty item.
    for (const Case& c : cases) EXPECT_EQ(key.GetValue(c.name, c.binStr), c.expected) << c.name;
}

TEST_F(RegistryKeyTest, GetValueReportsOddDataAndErrorsAsText) {
    struct Case { RegData data; RegResult expected; };
    const Case cases[] = {
        {{kRegNone, "x"}, std::string("Not defined value_type=REG_NONE")},
        {{kRegLink, "x"}, std::string("Not defined value_type=REG_LINK")},
        {{kRegResourceList, ""}, std::string("Not defined value_type=REG_RESOURCE_LIST")},
        {{kRegFullResourceDescriptor, ""}, std::string("Not defined value_type=REG_FULL_RESOURCE_DESCRIPTOR")},
        {{kRegResourceRequirementsList, ""}, std::string("Not defined value_type=REG_RESOURCE_REQUIREMENTS_LIST")},
        {{kRegQword, "12345678"}, std::string("value_type=11")},
        {{kRegSz, ""}, std::string()},               // no terminator to drop
        {{kRegMultiSz, "no terminator"}, std::string()},
        {{kRegBinary, ""}, std::string()},
    };
    for (const Case& c : cases) {
        // Every round overwrites the same value name, so each expected result belongs to the data
        // written just before it.
        tree.putValue(kHkeyCurrentUser, kPath, "Odd", c.data);
        ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
        EXPECT_EQ(key.GetValue("Odd"), c.expected) << c.data.type;
    }
    tree.failQuery(kHkeyCurrentUser, kPath, "Secret", kErrorAccessDenied);
    tree.failQuery(kHkeyCurrentUser, kPath, "Broken", 1010);
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    EXPECT_EQ(key.GetValue("Secret"), RegResult(std::string("Access Denied")));
    // Access denied has its own text; any other error code is shown in brackets after the API
    // name.
    EXPECT_EQ(key.GetValue("Broken"), RegResult(std::string("RegQueryValueEx Returned : (1010)")));
}

// With no key open, every reader returns an empty result and every writer returns false, all
// without showing a message.
TEST_F(RegistryKeyTest, ClosedAccessorReturnsNothing) {
    EXPECT_TRUE(isEmptyResult(key.GetValue("Text")));
    EXPECT_TRUE(isEmptyResult(key.GetAllSubDirectories()));
    EXPECT_TRUE(isEmptyResult(key.GetAllValues()));
    EXPECT_FALSE(key.CloseRegistry());
    EXPECT_FALSE(key.CreateDirectory("X"));
    EXPECT_FALSE(key.DeleteDirectory("Child1"));
    EXPECT_FALSE(key.CreateValue("V", std::string("v"), kRegSz));
    EXPECT_FALSE(key.DeleteValue("Text"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(RegistryKeyTest, EnumeratesSubKeysAndValuesInOrder) {
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    EXPECT_EQ(key.GetAllSubDirectories(), RegResult(texts({"Child1", "Child2"})));
    EXPECT_EQ(key.GetAllValues(),
              RegResult(texts({"Text", "Expand", "Dword", "BigEndian", "Binary", "Multi"})));
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath + "\\Child1"));
    EXPECT_EQ(key.GetAllSubDirectories(), RegResult(RegList{}));  // never filled
    EXPECT_EQ(key.GetAllValues(), RegResult(RegList{}));

    // A value name longer than the enumeration's buffer ends the listing.
    tree.putText(kHkeyCurrentUser, kPath + "\\Child1", "short", "");
    tree.putText(kHkeyCurrentUser, kPath + "\\Child1", std::string(240, 'n'), "");
    tree.putText(kHkeyCurrentUser, kPath + "\\Child1", "after", "");
    // "after" is missing even though it is a valid name, because the listing stops at the first
    // name that does not fit.
    EXPECT_EQ(key.GetAllValues(), RegResult(texts({"short"})));
}

TEST_F(RegistryKeyTest, WritesNeedWriteRightsTheReadingOpenDoesNotAsk) {
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));
    // OpenRegistry asks only for read rights, so every write here fails and the stored value stays
    // "hello".
    EXPECT_FALSE(key.CreateValue("New", std::string("v"), kRegSz));
    EXPECT_FALSE(key.CreateDirectory("New"));
    EXPECT_FALSE(key.DeleteValue("Text"));
    EXPECT_EQ(key.GetValue("Text"), RegResult(std::string("hello")));
}

// The write road through a handle with full rights, as a caller that opens
// its own keys would have it.
class WritableBackend : public MemoryRegistry {
public:
    // Ignores the rights the caller asks for and always opens with full access, so cRegistryKey's
    // writes can reach the tree.
    long openKey(std::uint32_t root, const std::string& path, std::uint32_t,
                 RegHandle& handle) override {
        return MemoryRegistry::openKey(root, path, kKeyAllAccess, handle);
    }
};

TEST(RegistryKeyWrites, CreatesAndDeletesValuesAndKeys) {
    WritableBackend tree;
    tree.addKey(kHkeyCurrentUser, kPath);
    std::vector<std::string> shown;
    cRegistryKey key(tree, [&](const std::string& text) { shown.push_back(text); });
    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, kPath));

    EXPECT_TRUE(key.CreateValue("Sz", std::string("v"), kRegSz));
    // A number written as text is stored without decimals: 42.0 reads back as "42".
    EXPECT_TRUE(key.CreateValue("Num", 42.0, kRegSz));
    // Text is parsed as a number and stored low byte first: 258 = 1*256 + 2 gives the bytes 02 01
    // 00 00.
    EXPECT_TRUE(key.CreateValue("Dw", std::string("258"), kRegDword));
    EXPECT_FALSE(key.CreateValue("Dw2", std::string("not a number"), kRegDword));
    // The first text is followed by the list items; the empty item and the NUL-only item are
    // dropped, and the stored data reads back with a trailing empty item.
    EXPECT_TRUE(key.CreateValue("M", std::string("first"), kRegMultiSz,
                                RegResult(texts({"second", "", kNul, "third"}))));
    EXPECT_TRUE(key.CreateValue("M1", std::string("only"), kRegMultiSz, RegResult(std::string("extra"))));
    EXPECT_TRUE(shown.empty());
    // Binary writes are refused with a single message and create no value.
    EXPECT_FALSE(key.CreateValue("B", std::string("x"), kRegBinary));
    EXPECT_EQ(shown, std::vector<std::string>{"Unable to process that Type of data."});

    EXPECT_EQ(key.GetValue("Sz"), RegResult(std::string("v")));
    EXPECT_EQ(key.GetValue("Num"), RegResult(std::string("42")));
    EXPECT_EQ(key.GetValue("Dw"), RegResult(std::string("02 01 00 00 ")));
    EXPECT_EQ(key.GetValue("M"), RegResult(texts({"first", "second", "third", ""})));
    EXPECT_EQ(key.GetValue("M1"), RegResult(texts({"only", "extra", ""})));
    EXPECT_TRUE(isEmptyResult(key.GetValue("B")));

    EXPECT_TRUE(key.DeleteValue("Sz"));
    EXPECT_FALSE(key.DeleteValue("Sz"));
    EXPECT_TRUE(key.CreateDirectory("Sub"));
    // Creating an existing sub-key opens it and succeeds, so the listing still shows one "Sub";
    // deletion matches names without regard to case.
    EXPECT_TRUE(key.CreateDirectory("Sub"));  // opens the existing one
    EXPECT_EQ(key.GetAllSubDirectories(), RegResult(texts({"Sub"})));
    EXPECT_TRUE(key.DeleteDirectory("sub"));
    EXPECT_FALSE(key.DeleteDirectory("Sub"));
}

TEST(RegistryKeyNavigation, GoToParentKeyClimbsOneLevel) {
    MemoryRegistry tree;
    tree.addKey(kHkeyCurrentUser, "A\\B\\C");
    tree.putText(kHkeyCurrentUser, "A\\B", "Here", "B");
    cRegistryKey key(tree);

    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, "A\\B\\C"));
    // The path is cut at its last backslash and the parent is opened in place of the child, so
    // only one handle stays open.
    EXPECT_TRUE(isEmptyResult(key.GoToParentKey()));
    EXPECT_EQ(key.SubDirectory(), "A\\B");
    EXPECT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetValue("Here"), RegResult(std::string("B")));
    EXPECT_EQ(tree.openHandles(), 1u);

    ASSERT_TRUE(key.OpenRegistry(kHkeyCurrentUser, "A"));
    // A single-level path has no backslash to cut, so the key stays open on "A".
    key.GoToParentKey();  // one level: nothing to climb to
    EXPECT_EQ(key.SubDirectory(), "A");
    EXPECT_TRUE(key.IsOpen());
}

TEST(RegistryKeySort, SortArrayAscending) {
    struct Case { RegResult input; RegResult expected; };
    const Case cases[] = {
        {numbers({3, 1, 2}), numbers({1, 2, 3})},
        {numbers({3, 1, 2}, 1), numbers({3, 1, 2}, 1)},              // not indexed from 0
        {numbers({10, 9, 100}), numbers({9, 10, 100})},               // numbers by value
        {texts({"b", "B", "a", "é"}), texts({"B", "a", "b", "é"})},   // texts by character codes
        {RegList{0, {RegItem(2.0), RegItem(std::string("1"))}},
         RegList{0, {RegItem(2.0), RegItem(std::string("1"))}}},      // cannot compare: as given
        {std::string("not a list"), std::string("not a list")},
        {RegResult{}, RegResult{}},
        {RegList{}, RegList{}},
    };
    // Only lists indexed from 0 that hold items of one kind are sorted: numbers by value, texts by
    // character codes. Mixed items, non-lists and empty results come back as given.
    for (const Case& c : cases) EXPECT_EQ(cRegistryKey::SortArrayAscending(c.input), c.expected);

    // Duplicates are all kept.
    const RegList input = texts({"b1", "a", "b1", "a"});
    EXPECT_EQ(cRegistryKey::SortArrayAscending(input), RegResult(texts({"a", "a", "b1", "b1"})));
}

}  // namespace
}  // namespace ambrelo::registry
