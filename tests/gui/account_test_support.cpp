/*
 * Builds the test world for the account dialog. The fixture's constructor points both data folders
 * at the application's folder lookups and runs the folder checks. start() drops any previous
 * forms, then builds new ones over the fixture profile and the shared keyring and loads the state,
 * as a program start would. The keyring pointer is kept, so successive starts see the same
 * secrets. retype and typeText feed text as key events instead of setting it directly.
 */
#include "account_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "core/app/data_dirs.h"
#include "core/registry/thunderbird_registry.h"

namespace ambrelo::gui::test {

std::string thunderbirdFixture()
{
    return std::string(AMBRELO_SOURCE_DIR) + "/tests/core/registry/data/thunderbird";
}

AccountFixture::AccountFixture(std::shared_ptr<mail::SecretStore> keyring) : secrets(std::move(keyring))
{
    state.CommonDataDir = app::GetCommonAppDataDir();
    state.UserDataDir = app::GetUserAppDataDir();
    app::VerifDossierBrevanoAll(state);
    app::VerifDossierBrevanoUser(state);
}

void AccountFixture::start()
{
    // The old forms and their dialog are destroyed before new ones are built, so two never exist
    // at once.
    forms.reset();
    forms = std::make_unique<AccountForms>(std::make_unique<registry::ThunderbirdRegistry>(thunderbirdFixture()),
                                           secrets);
    forms->load(state);
}

std::string AccountFixture::ini() const { return app::settingsFilePath(state); }

void retype(QWidget& field, const QString& text)
{
    // A combo box is typed into through its inner line edit; any other field must itself be a line
    // edit, or the QVERIFY fails.
    QLineEdit* edit = qobject_cast<QLineEdit*>(&field);
    if (auto* combo = qobject_cast<QComboBox*>(&field)) {
        edit = combo->lineEdit();
    }
    QVERIFY(edit != nullptr);
    edit->setFocus();
    edit->selectAll();
    // Select all, then Delete, empties the field through keys before the new text is typed.
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick; any other character is sent as event text with
        // Key_unknown.
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace ambrelo::gui::test
