/*
 * Address book dialog shown beside the send box. It has a contact list with check boxes, and an
 * edit panel that a stacked widget swaps in over the list. The book file found through AppState is
 * loaded at construction and saved after each edit and each delete. It is saved once more on
 * closing, in done or, if done never ran, in the destructor. IsEditing disables the toolbar
 * commands and limits Escape to cancelling the edit. Fermer calls TakePicks and then accepts. Show
 * runs the dialog modally and returns whether TakePicks fired its callback.
 */
#include "gui/addressbook/frm_carnet.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/app/data_dirs.h"
#include "gui/addressbook/carnet_place.h"
#include "gui/mail/dark_style.h"

namespace ambrelo::gui {
namespace {

// The client area is 4,395 twips wide: 293 pixels at 96 dots per inch.
constexpr int kDesignWidth = 293;
// This height is used only when there is no send box to match.
constexpr int kHeightWithoutSendBox = 470;
// Each column is half the list less 40 twips.
constexpr int kColumnMargin = 3;

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

QLabel* underlinedLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* editField(const char* name, const QString& accessibleName)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    return field;
}

QPushButton* panelButton(const char* name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // The minimum width keeps a short caption such as "OK" from shrinking its button.
    button->setMinimumWidth(65);
    return button;
}

}  // namespace

// The send box is the parent, so the dialog stays over it. The flags give a title bar with no
// close or other system buttons.
frmCarnet::frmCarnet(app::AppState& state, QWidget* sendBox)
    : QDialog(sendBox, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_state(state),
      m_book(app::addressBookFilePath(state))
{
    setObjectName(QStringLiteral("frmCarnet"));
    setWindowTitle(QStringLiteral("Carnet d'adresses"));
    setAccessibleName(windowTitle());

    LV = new QTreeWidget;
    LV->setObjectName(QStringLiteral("LV"));
    LV->setAccessibleName(QStringLiteral("Contacts"));
    LV->setFrameShape(QFrame::Box);
    LV->setFrameShadow(QFrame::Plain);
    LV->setRootIsDecorated(false);
    LV->setUniformRowHeights(true);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Mail")});
    LV->header()->setSectionsClickable(true);
    LV->header()->setStretchLastSection(false);

    // The stack's page 0 is the list and page 1 is the edit panel. startEditing and stopEditing
    // switch between them.
    cnrContact = new QStackedWidget;
    cnrContact->addWidget(LV);
    cnrContact->addWidget(buildEditPanel());
    buildBars();

    auto* bars = new QHBoxLayout;
    bars->setSpacing(0);
    bars->addWidget(barModifier);
    bars->addWidget(barFermer);
    bars->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(bars);
    page->addWidget(cnrContact, 1);

    (void)m_book.LoadBook(m_list);  // a missing or unreadable file is an empty book
    // SetChecked runs after loading and before fillList, so the first drawing of the check boxes
    // already reflects it.
    addressbook::SetChecked(m_list, m_state);
    fillList();

    connect(LV, &QTreeWidget::itemClicked, this, &frmCarnet::LV_ItemClick);
    connect(LV, &QTreeWidget::itemChanged, this, &frmCarnet::LV_ItemCheck);
    connect(LV->header(), &QHeaderView::sectionClicked, this, &frmCarnet::LV_ColumnClick);
    connect(cmdOK, &QPushButton::clicked, this, &frmCarnet::cmdOK_Click);
    connect(cmdAnnuler, &QPushButton::clicked, this, &frmCarnet::stopEditing);

    applyDarkStyle(*this);
    // The dark look draws an empty check box's outline from the window
    // colour: lighten it so that unticked rows show their box.
    QPalette listColours = LV->palette();
    listColours.setColor(QPalette::Window, QColor(150, 150, 156));
    LV->setPalette(listColours);
    // Kept for showEvent, which places the window again.
    m_sendBox = sendBox;
    placeBeside(sendBox);
    updateCommands();
}

// Saves only when done never ran, for a dialog destroyed without closing through done.
frmCarnet::~frmCarnet()
{
    if (!m_closing) {
        (void)m_book.SaveBook(m_list);
    }
}

// picksTaken is read before the local dialog's destructor runs.
bool frmCarnet::Show(app::AppState& state, QWidget* sendBox)
{
    frmCarnet book(state, sendBox);
    book.setWindowModality(Qt::ApplicationModal);
    book.exec();
    return book.picksTaken();
}

void frmCarnet::buildBars()
{
    barModifier = new QToolBar(QStringLiteral("Modifier"));
    barModifier->setObjectName(QStringLiteral("Modifier"));
    barFermer = new QToolBar(QStringLiteral("Fermer"));
    barFermer->setObjectName(QStringLiteral("Fermer"));
    // Each action stores its id and goes through runCommand, so all four commands share one
    // switch. m_commands collects them so that updateCommands can enable or disable them together.
    const struct {
        QToolBar* bar;
        const char* caption;
        int id;
    } commands[] = {{barModifier, "Modifier", kModifier},
                    {barModifier, "Ajouter", kAjouter},
                    {barModifier, "Supprimer", kSupprimer},
                    {barFermer, "Fermer", kFermer}};
    for (const auto& command : commands) {
        QAction* action = command.bar->addAction(QString::fromUtf8(command.caption));
        action->setData(command.id);
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_commands << action;
    }
    for (QToolBar* bar : {barModifier, barFermer}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setAccessibleName(bar->windowTitle());
    }
}

QWidget* frmCarnet::buildEditPanel()
{
    cnrModifier = new QWidget;
    cnrModifier->setObjectName(QStringLiteral("cnrModifier"));
    cnrModifier->setAutoFillBackground(true);
    txtNom = editField("txtNom", QStringLiteral("Nom :"));
    txtAdresse = editField("txtAdresse", QStringLiteral("Adresse :"));
    lblNom = underlinedLabel(QStringLiteral("Nom :"), txtNom);
    lblAdresse = underlinedLabel(QStringLiteral("Adresse :"), txtAdresse);
    cmdOK = panelButton("cmdOK", QStringLiteral("OK"));
    cmdAnnuler = panelButton("cmdAnnuler", QStringLiteral("Annuler"));

    auto indented = [](QWidget* field) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 0, 0);
        row->addWidget(field);
        return row;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(40);
    buttons->addWidget(cmdOK);
    buttons->addSpacing(47);
    buttons->addWidget(cmdAnnuler);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(cnrModifier);
    layout->setContentsMargins(16, 32, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(lblNom);
    layout->addLayout(indented(txtNom));
    layout->addSpacing(40);
    layout->addWidget(lblAdresse);
    layout->addLayout(indented(txtAdresse));
    layout->addSpacing(48);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return cnrModifier;
}

// Frames are placed, not client areas: the book's frame touches the send
// box's. Done again once shown, when the window manager's frame is known.
void frmCarnet::placeBeside(QWidget* sendBox)
{
    // carnetPlace works on frame sizes, so the frame's extra width is added to the client width.
    // The resulting height is then replaced by the send box window's client height.
    const int width = qMax(kDesignWidth, sizeHint().width());
    const QScreen* screen = sendBox ? sendBox->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 by 768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize frame = frameGeometry().size() - geometry().size();
    QRect place;
    if (sendBox) {
        const QWidget* box = sendBox->window();
        place = carnetPlace(area, box->frameGeometry(), width + frame.width());
        place.setHeight(box->height());
    } else {
        place = QRect(0, 0, width + frame.width(), kHeightWithoutSendBox);
        place.moveCenter(area.center());
    }
    // The dialog gets a fixed size. The client width is width. The height is the send box's, but
    // never below what the layout needs. move then positions the frame.
    setFixedSize(QSize(width, qMax(place.height(), minimumSizeHint().height())));
    move(place.topLeft());
    // With width 293, each column is 293/2 − 3 = 143. A column is never narrower than 40.
    const int column = qMax(40, width / 2 - kColumnMargin);
    LV->setColumnWidth(0, column);
    LV->setColumnWidth(1, column);
}

void frmCarnet::fillList()
{
    // Blocking signals keeps setCheckState from firing itemChanged, which would write back into
    // m_list while the rows are rebuilt.
    const QSignalBlocker quiet(LV);
    LV->clear();
    for (const addressbook::BookRow& row : m_list.rows()) {
        auto* item = new QTreeWidgetItem(LV, {fromStd(row.name), fromStd(row.mail)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns -1 when nothing is selected. The list allows single selection, so the first selected
// item is the only one.
int frmCarnet::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = LV->selectedItems();
    return selected.isEmpty() ? -1 : LV->indexOfTopLevelItem(selected.first());
}

void frmCarnet::selectRow(int row)
{
    // A row out of range, including -1, gives a null item and changes nothing.
    if (QTreeWidgetItem* item = LV->topLevelItem(row)) {
        LV->setCurrentItem(item);
    }
}

void frmCarnet::runCommand(int id)
{
    if (IsEditing) {
        return;  // the bars are off while the edit panel is up
    }
    switch (id) {
    case kModifier:
        // Modifier needs a selection and does nothing without one.
        if (selectedRow() >= 0) {
            const addressbook::BookRow& row = m_list.row(static_cast<std::size_t>(selectedRow()));
            txtNom->setText(fromStd(row.name));
            txtAdresse->setText(fromStd(row.mail));
            startEditing(false);
        }
        break;
    case kAjouter:
        // This is placeholder text. startEditing selects it, so typing replaces it.
        txtNom->setText(QStringLiteral("Nom"));
        txtAdresse->setText(QStringLiteral("Adresse"));
        startEditing(true);
        break;
    case kSupprimer:
        Supprimer();
        break;
    case kFermer:
        Fermer();
        break;
    default:
        break;
    }
}

void frmCarnet::startEditing(bool adding)
{
    // IsAdding tells cmdOK_Click whether to append a new contact or overwrite the selected one.
    IsAdding = adding;
    IsEditing = true;
    cnrContact->setCurrentWidget(cnrModifier);
    // OK becomes the default button, so pressing Enter in a field confirms the edit.
    cmdOK->setDefault(true);
    txtNom->setFocus();
    txtNom->selectAll();
    updateCommands();
}

void frmCarnet::stopEditing()
{
    IsEditing = false;
    cmdOK->setDefault(false);
    cnrContact->setCurrentWidget(LV);
    LV->setEnabled(true);
    LV->setFocus();
    updateCommands();
}

void frmCarnet::updateCommands()
{
    for (QAction* command : m_commands) {
        command->setEnabled(!IsEditing);
    }
}

void frmCarnet::cmdOK_Click()
{
    const std::string name = txtNom->text().toStdString();
    const std::string mail = txtAdresse->text().toStdString();
    // The selection is read before fillList clears the list, and is restored after an edit. An
    // added contact goes at the end, unticked and unselected.
    const int row = selectedRow();
    if (IsAdding) {
        m_list.append(addressbook::BookRow{name, mail, false});
    } else if (row >= 0) {
        addressbook::BookRow& contact = m_list.row(static_cast<std::size_t>(row));
        contact.name = name;
        contact.mail = mail;
    }
    fillList();
    if (!IsAdding) {
        selectRow(row);
    }
    (void)m_book.SaveBook(m_list);  // failures are silent; the list stays as typed
    stopEditing();
}

void frmCarnet::Supprimer()
{
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // The list is rebuilt and saved straight away. No row is selected afterwards.
    m_list.remove(static_cast<std::size_t>(row));
    fillList();
    (void)m_book.SaveBook(m_list);
    LV->setFocus();
}

void frmCarnet::Fermer()
{
    // TakePicks receives a callback that sets m_picksTaken, the value that Show returns.
    addressbook::TakePicks(m_list, m_state, [this] { m_picksTaken = true; });
    // accept goes through the overridden done, which saves the book and allows the close.
    accept();
}

// A click copies the row into the edit fields, which are hidden until an edit starts. Modifier
// fills them again from m_list anyway.
void frmCarnet::LV_ItemClick(QTreeWidgetItem* item)
{
    txtNom->setText(item->text(0));
    txtAdresse->setText(item->text(1));
}

void frmCarnet::LV_ItemCheck(QTreeWidgetItem* item, int column)
{
    // Only column 0 has a check box. The item's index maps straight into m_list because fillList
    // builds the rows in list order.
    const int row = LV->indexOfTopLevelItem(item);
    if (column == 0 && row >= 0) {
        m_list.row(static_cast<std::size_t>(row)).checked = item->checkState(0) == Qt::Checked;
    }
}

// One direction for both columns, reversed at each click.
void frmCarnet::LV_ColumnClick(int column)
{
    // The selected contact is copied before sorting and found again afterwards by equality. If two
    // rows are equal, the first match gets selected.
    const int selected = selectedRow();
    const std::optional<addressbook::BookRow> kept =
        selected >= 0 ? std::optional(m_list.row(static_cast<std::size_t>(selected))) : std::nullopt;
    m_sortAscending = !m_sortAscending;
    m_list.sortByColumn(column, m_sortAscending);
    fillList();
    // The indicator shows the direction just applied. Since both columns share m_sortAscending,
    // switching columns also flips the direction.
    LV->header()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    LV->header()->setSortIndicatorShown(true);
    if (kept) {
        const auto& rows = m_list.rows();
        const auto found = std::find(rows.begin(), rows.end(), *kept);
        selectRow(static_cast<int>(found - rows.begin()));
    }
}

// m_closing makes this save happen only once. It also tells the destructor and closeEvent that a
// close is under way.
void frmCarnet::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        (void)m_book.SaveBook(m_list);
    }
    QDialog::done(result);
}

void frmCarnet::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels an edit; it never closes the window, which only
    // "Fermer" does.
    if (event->key() == Qt::Key_Escape) {
        if (IsEditing) {
            stopEditing();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A close request that arrives before done has set m_closing is ignored.
void frmCarnet::closeEvent(QCloseEvent* event)
{
    if (!m_closing) {
        event->ignore();  // no close box: only "Fermer" closes
        return;
    }
    QDialog::closeEvent(event);
}

void frmCarnet::showEvent(QShowEvent* event)
{
    // The base show runs first, so the window exists with its frame before it is placed again and
    // the list takes focus.
    QDialog::showEvent(event);
    placeBeside(m_sendBox);
    LV->setFocus();
}

}  // namespace ambrelo::gui
