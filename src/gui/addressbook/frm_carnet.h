#pragma once

#include <QDialog>
#include <QPointer>

#include "core/addressbook/address_book_file.h"
#include "core/addressbook/address_list.h"
#include "core/app/app_state.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ambrelo::gui {

// "Carnet d'adresses": keeps the address book (add, modify, delete) and
// picks contacts for the send box's To field, or its Cc field when the
// state's CarnetForBcc is set, by ticking them. Made at each opening and
// deleted at each closing; every closing saves the book. It closes only
// through its command "Fermer", which hands the ticked contacts back.
class frmCarnet : public QDialog {
    Q_OBJECT
public:
    enum Command { kModifier = 100, kAjouter = 101, kSupprimer = 102, kFermer = 105 };

    explicit frmCarnet(app::AppState& state, QWidget* sendBox = nullptr);
    ~frmCarnet() override;

    // Opens the book modal beside `sendBox` and waits for it to close. True
    // when its picks are to be shown in the send box's field (the list had
    // rows); the picks are then in TabMailTo or TabMailBcc.
    static bool Show(app::AppState& state, QWidget* sendBox);

    // Runs a command of the bars by its identifier.
    void runCommand(int id);
    bool picksTaken() const { return m_picksTaken; }
    const addressbook::AddressList& list() const { return m_list; }

    // The contact area under the bars: the list or the edit panel, never both.
    QStackedWidget* cnrContact = nullptr;
    QTreeWidget* LV = nullptr;
    QWidget* cnrModifier = nullptr;
    QLabel* lblNom = nullptr;
    QLineEdit* txtNom = nullptr;
    QLabel* lblAdresse = nullptr;
    QLineEdit* txtAdresse = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdAnnuler = nullptr;
    QToolBar* barModifier = nullptr;
    QToolBar* barFermer = nullptr;

    bool IsEditing = false;
    bool IsAdding = false;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildBars();
    QWidget* buildEditPanel();
    void placeBeside(QWidget* sendBox);
    void fillList();
    int selectedRow() const;
    void selectRow(int row);
    void startEditing(bool adding);
    void stopEditing();
    void updateCommands();
    void cmdOK_Click();
    void LV_ItemClick(QTreeWidgetItem* item);
    void LV_ItemCheck(QTreeWidgetItem* item, int column);
    void LV_ColumnClick(int column);
    void Supprimer();
    void Fermer();

    app::AppState& m_state;
    QPointer<QWidget> m_sendBox;
    addressbook::AddressBookFile m_book;
    addressbook::AddressList m_list;
    QList<QAction*> m_commands;
    bool m_sortAscending = false;  // flipped before each sort: the first click sorts ascending
    bool m_picksTaken = false;
    bool m_closing = false;
};

}  // namespace ambrelo::gui
