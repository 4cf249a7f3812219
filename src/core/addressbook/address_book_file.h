#pragma once

#include <string>

#include "core/addressbook/address_list.h"
#include "core/result.h"

namespace ambrelo::addressbook {

// The address book file: Windows-1252 text, every line ended by CR LF, two
// lines per contact (name, then address), nothing else.

enum BookError { kBookNotLoaded = 20 };

// Appends the file's contacts to the list, in file order. A last name
// without its address line gets its own name as address.
Result<void> readBookFile(const std::string& path, AddressList& list);

// Writes the whole list in its current order, replacing the file in one
// step: a failure leaves the old file as it was. Line breaks inside a value
// are written as spaces so that every contact stays two lines.
Result<void> writeBookFile(const std::string& path, const AddressList& list);

// The address book window's file, at `BookPath`. A file that exists but
// could not be read is never overwritten by the (then incomplete) list.
// User-interface thread only.
class AddressBookFile {
public:
    explicit AddressBookFile(std::string bookPath) : m_bookPath(std::move(bookPath)) {}

    const std::string& BookPath() const { return m_bookPath; }

    // No file is an empty book, not an error.
    Result<void> LoadBook(AddressList& list);
    Result<void> SaveBook(const AddressList& list);

private:
    std::string m_bookPath;
    bool m_unreadable = false;
};

}  // namespace ambrelo::addressbook
