#pragma once

#include <string>

#include "core/addressbook/address_list.h"
#include "core/result.h"

namespace ambrelo::addressbook {

// The address book file: Windows-1252 text, every line ended by CR LF, two
// lines per contact (name, then address), nothing else.

// Appends the file's contacts to the list, in file order. A missing or
// unreadable file adds nothing. A last name without its address line gets
// its own name as address.
Result<void> LoadBook(const std::string& path, AddressList& list);

// Writes the whole list in its current order, replacing the file in one
// step: a failure leaves the old file as it was. Line breaks inside a value
// are written as spaces so that every contact stays two lines.
Result<void> SaveBook(const std::string& path, const AddressList& list);

}  // namespace ambrelo::addressbook
