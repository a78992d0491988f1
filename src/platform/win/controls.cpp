// Pages and their controls (see controls.h).
#include "controls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// A control's id is kept as its object name in decimal: GetDlgItem finds a control by it, and
// GetDlgCtrlID parses it back.
QString IdName(int id) { return QString::number(id); }

// A dialog page: every message goes to its DLGPROC with the page as the window, and Send returns 0
// while no procedure is set.
class Page : public QWidget {
public:
    Page(QWidget* parent, DLGPROC proc) : QWidget(parent), proc_(proc) {}
    INT_PTR Send(UINT m, WPARAM w, LPARAM l) { return proc_ ? proc_(this, m, w, l) : 0; }
    void SetProc(DLGPROC proc) { proc_ = proc; }

private:
    DLGPROC proc_;
};

// Reports a notification as WM_COMMAND, with the control's id in the low word and the code in the
// high word; a control whose parent is not a Page reports nothing.
void Command(QWidget* control, int code) {
    auto* page = dynamic_cast<Page*>(control->parentWidget());
    if (page) page->Send(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), LPARAM(control));
}

// A check box whose check only the page sets.
class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // A click does not toggle the box, but clicked still fires, so the page gets BN_CLICKED and
    // sets the check itself through CheckDlgButton.
    void nextCheckState() override {}
};

// A number edit; with an up-down attached it gets arrows that move a position
// of their own and report it, leaving the text to the page.
class NumberEdit : public QAbstractSpinBox {
public:
    explicit NumberEdit(QWidget* parent) : QAbstractSpinBox(parent) {
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setWrapping(false);
        // editingFinished, which calls Typed, then comes only when typing ends (Enter or focus
        // loss), not on each keystroke.
        setKeyboardTracking(false);
    }
    void Attach(int lo, int hi, int pos) {
        attached_ = true;
        lo_ = lo;
        hi_ = hi;
        // The starting position is clamped into [lo, hi] like every later move.
        pos_ = qBound(lo, pos, hi);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // The arrows take the edit's right edge; three digits must still show,
        // so the edit borrows a few pixels of the gap to its left.
        findChild<QLineEdit*>()->setTextMargins(0, 0, 0, 0);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Widens the edit three pixels to the left.
        setGeometry(geometry().adjusted(-3, 0, 0, 0));
        update();
    }
    int Pos() const { return pos_; }
    void SetPos(int p) {
        pos_ = qBound(lo_, p, hi_);
        update();
    }
    // Arrows, keys and the wheel end here; they move nothing until an up-down is attached.
    void stepBy(int steps) override {
        if (!attached_) return;
        MoveTo(pos_ + steps);
    }
    // A number typed into an edit with an up-down moves the up-down there,
    // as if its arrows had been pressed that often.
    void Typed() {
        // A read-only edit refuses typed numbers, and text that is not a whole number, the empty
        // text included, leaves the position where it was.
        if (!attached_ || lineEdit()->isReadOnly()) return;
        bool ok = false;
        const int typed = lineEdit()->text().toInt(&ok);
        if (ok) MoveTo(typed);
    }
    // Only digits may be typed, so a minus sign is refused; the empty text is accepted.
    QValidator::State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (!c.isDigit()) return QValidator::Invalid;
        return QValidator::Acceptable;
    }

protected:
    // Greys out the arrow that would move past lo or hi.
    StepEnabled stepEnabled() const override {
        if (!attached_) return StepNone;
        StepEnabled e = StepNone;
        if (pos_ < hi_) e |= StepUpEnabled;
        if (pos_ > lo_) e |= StepDownEnabled;
        return e;
    }

private:
    // Reports WM_VSCROLL, with the position in the high word and this edit as lParam, only when
    // the clamped position really changes: with lo 0, hi 10 and pos 10, one step up sends nothing.
    void MoveTo(int p) {
        const int next = qBound(lo_, p, hi_);
        if (next == pos_) return;
        pos_ = next;
        update();
        if (auto* page = dynamic_cast<Page*>(parentWidget()))
            page->Send(WM_VSCROLL, MAKEWPARAM(0, pos_), LPARAM(static_cast<QWidget*>(this)));
    }

    bool attached_ = false;
    int lo_ = 0, hi_ = 0, pos_ = 0;
};

// A slider with a tick at every unit and a page step of 5; the hook hears of left-button presses
// and releases before the slider handles them, and selStart and selEnd are only stored.
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
        setTickPosition(QSlider::TicksBelow);
        setTickInterval(1);
        setPageStep(5);
        setFocusPolicy(Qt::StrongFocus);
    }
    TRACKHOOK hook = nullptr;
    int selStart = 0, selEnd = 0;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && hook) hook(this, WM_LBUTTONDOWN);
        QSlider::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && hook) hook(this, WM_LBUTTONUP);
        QSlider::mouseReleaseEvent(e);
    }
};

// Shows the label editor but keeps its text away from the item: the page
// decides, when the edit ends, what the label becomes.
class LabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor's text never reaches the item; the page sets the label through TreeSetItemText
    // after it receives TVN_ENDLABELEDIT.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

class TreeView : public QTreeWidget {
public:
    TreeView(QWidget* parent) : QTreeWidget(parent) {
        setHeaderHidden(true);
        setColumnCount(1);
        setRootIsDecorated(true);
        setItemDelegate(new LabelDelegate(this));
        // Editing starts from a click on the item already selected or from the edit key, and the
        // tree takes one selected item at a time.
        setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setFrameShadow(QFrame::Sunken);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            // WM_CONTEXTMENU carries the tree as wParam and the click in screen coordinates in
            // lParam.
            const QPoint g = viewport()->mapToGlobal(p);
            if (auto* page = dynamic_cast<Page*>(parentWidget()))
                page->Send(WM_CONTEXTMENU, WPARAM(static_cast<QWidget*>(this)), MAKELPARAM(g.x(), g.y()));
        });
        // Only the user's own choice of an item is reported, not the
        // program's nor what deleting items does to the selection.
        connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            auto* page = dynamic_cast<Page*>(parentWidget());
            // userAction_ is true only while a left-button press or a key is being handled, so
            // setCurrentItem from TreeSelectItem sends nothing.
            if (!userAction_ || !item || !page) return;
            // The notification lives on the stack: its pointers are valid only during Send.
            NMTVDISPINFO info{{this, GetDlgCtrlID(this), TVN_SELCHANGED}, item, nullptr};
            page->Send(WM_NOTIFY, WPARAM(GetDlgCtrlID(this)), LPARAM(&info));
        });
    }
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    void Edit(QTreeWidgetItem* item) {
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        editItem(item, 0);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button counts; a right-button press that moves the selection is not
        // reported.
        userAction_ = e->button() == Qt::LeftButton;
        QTreeWidget::mousePressEvent(e);
        userAction_ = false;
    }
    void keyPressEvent(QKeyEvent* e) override {
        userAction_ = true;
        QTreeWidget::keyPressEvent(e);
        userAction_ = false;
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTreeWidgetItem* item = currentItem();
        // The item and the text are read before the base class closes the editor.
        auto* line = qobject_cast<QLineEdit*>(editor);
        const QString text = line ? line->text() : QString();
        const bool cancelled = hint == QAbstractItemDelegate::RevertModelCache;
        QTreeWidget::closeEditor(editor, hint);
        auto* page = dynamic_cast<Page*>(parentWidget());
        if (!page) return;
        // A cancelled edit passes a null text; otherwise the pointer to the edited text is valid
        // only during Send.
        NMTVDISPINFO info{{this, GetDlgCtrlID(this), TVN_ENDLABELEDIT}, item, cancelled ? nullptr : &text};
        page->Send(WM_NOTIFY, WPARAM(GetDlgCtrlID(this)), LPARAM(&info));
    }

private:
    bool userAction_ = false;
};

// A tree item handle is the QTreeWidgetItem itself; Tree gives null for any other widget, so every
// tree function does nothing on one.
QTreeWidgetItem* Item(HTREEITEM h) { return static_cast<QTreeWidgetItem*>(h); }
TreeView* Tree(HWND h) { return dynamic_cast<TreeView*>(h); }
QComboBox* Combo(HWND page, int id) { return qobject_cast<QComboBox*>(GetDlgItem(page, id)); }

}  // namespace

// Horizontal values are scaled by 1.5 and vertical ones by 1.625, each rounded: (10, 8, 40, 14)
// becomes (15, 13, 60, 23).
QRect DialogUnits(int x, int y, int w, int h) {
    return QRect(qRound(x * 1.5), qRound(y * 1.625), qRound(w * 1.5), qRound(h * 1.625));
}

// Japanese fonts run wider than the one the pages were laid out for: a label
// whose longest line would be cut gets a smaller font instead, in its place.
static void FitLabel(QLabel* l, int width) {
    QFont f = l->font();
    auto widest = [&] {
        const QFontMetrics fm(f);
        int w = 0;
        for (const QString& line : l->text().split(QLatin1Char('\n')))
            w = qMax(w, fm.horizontalAdvance(line));
        return w;
    };
    while (widest() > width && f.pointSizeF() > 6.0) f.setPointSizeF(f.pointSizeF() - 0.5);
    l->setFont(f);
}

HWND CreateDialogPage(HWND parent, const DlgTemplate& tmpl, DLGPROC proc) {
    // The page has no procedure while it is built, so nothing is sent until every control exists;
    // the procedure is set afterwards and gets WM_INITDIALOG, when GetDlgItem can already find
    // each control.
    auto* page = new Page(parent, nullptr);
    QFont small = page->font();
    // The controls created below take this 8-point font from the page.
    small.setPointSize(8);
    page->setFont(small);
    page->setGeometry(QRect(QPoint(0, 0), DialogUnits(0, 0, tmpl.w, tmpl.h).size()));
    page->setAutoFillBackground(true);
    for (const DlgItem& it : tmpl.items) {
        // The tables' texts are marked in the context "Pages" (see translations.h).
        const QString text = QCoreApplication::translate("Pages", it.text ? it.text : "");
        QWidget* w = nullptr;
        switch (it.kind) {
            case Ctl::Label:
            case Ctl::CenteredLabel: {
                auto* l = new QLabel(text, page);
                l->setAlignment(it.kind == Ctl::CenteredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                              : Qt::AlignLeft | Qt::AlignTop);
                w = l;
                break;
            }
            case Ctl::Edit:
            case Ctl::ReadOnlyEdit: {
                auto* e = new QLineEdit(text, page);
                e->setReadOnly(it.kind == Ctl::ReadOnlyEdit);
                w = e;
                break;
            }
            case Ctl::NumberEdit:
            case Ctl::ReadOnlyNumberEdit: {
                auto* e = new NumberEdit(page);
                // The spin box itself stays writable so that its arrows work; a read-only kind
                // only locks the inner line edit.
                e->setReadOnly(false);
                QObject::connect(e, &QAbstractSpinBox::editingFinished, e, [e] { e->Typed(); });
                // Read-only edits still take arrow presses; only typing is refused.
                if (it.kind == Ctl::ReadOnlyNumberEdit) e->findChild<QLineEdit*>()->setReadOnly(true);
                w = e;
                break;
            }
            case Ctl::Button: {
                auto* b = new QPushButton(text, page);
                QObject::connect(b, &QPushButton::clicked, b, [b] { Command(b, BN_CLICKED); });
                w = b;
                break;
            }
            case Ctl::CheckBox:
            case Ctl::AutoCheckBox: {
                // CheckBox makes a ManualCheckBox, which the page checks; AutoCheckBox toggles
                // itself on a click.
                QCheckBox* c =
                    it.kind == Ctl::CheckBox ? new ManualCheckBox(text, page) : new QCheckBox(text, page);
                QObject::connect(c, &QCheckBox::clicked, c, [c] { Command(c, BN_CLICKED); });
                w = c;
                break;
            }
            case Ctl::DropList: {
                auto* c = new QComboBox(page);
                c->setEditable(false);
                // The template height is that of the open list, and one row counts as 18 pixels,
                // at least 3 rows: a height of 100 makes 163 pixels and 9 rows.
                c->setMaxVisibleItems(qMax(3, DialogUnits(0, 0, 0, it.h).height() / 18));
                // activated fires only on the user's choice, not on setCurrentIndex, so the Combo
                // functions below send no CBN_SELCHANGE.
                QObject::connect(c, &QComboBox::activated, c, [c](int) { Command(c, CBN_SELCHANGE); });
                w = c;
                break;
            }
        }
        // A negative id leaves the name empty: GetDlgItem cannot find the control, and
        // GetDlgCtrlID gives -1 for it.
        if (it.id >= 0) w->setObjectName(IdName(it.id));
        QRect r = DialogUnits(it.x, it.y, it.w, it.h);
        // A drop-down list's height is that of its open list; closed it is one line.
        if (it.kind == Ctl::DropList) r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        // Runs after the geometry is set, against the width from the template.
        if (auto* l = qobject_cast<QLabel*>(w)) FitLabel(l, r.width());
    }
    // The page is returned hidden; the caller shows it.
    page->hide();
    page->SetProc(proc);
    page->Send(WM_INITDIALOG, 0, 0);
    return page;
}

INT_PTR SendPageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* p = dynamic_cast<Page*>(page);
    return p ? p->Send(message, wParam, lParam) : 0;
}

HWND GetDlgItem(HWND page, int id) {
    // Only the page's direct children are searched; a null page gives null.
    return page ? page->findChild<QWidget*>(IdName(id), Qt::FindDirectChildrenOnly) : nullptr;
}

int GetDlgCtrlID(HWND control) {
    bool ok = false;
    // A null control, an empty name or one that is not a number gives -1.
    const int id = control ? control->objectName().toInt(&ok) : 0;
    return ok ? id : -1;
}

void SetDlgItemText(HWND page, int id, const QString& text) { SetWindowText(GetDlgItem(page, id), text); }

QString GetDlgItemText(HWND page, int id) { return GetWindowText(GetDlgItem(page, id)); }

// A NumberEdit is not a QLineEdit, so it is matched on its own and its inner line edit gets the
// text; any other kind of widget is left alone.
void SetWindowText(HWND w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* s = dynamic_cast<NumberEdit*>(w))
        s->findChild<QLineEdit*>()->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
}

QString GetWindowText(HWND w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* s = dynamic_cast<NumberEdit*>(w)) return s->findChild<QLineEdit*>()->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

void SetDlgItemInt(HWND page, int id, int value) { SetDlgItemText(page, id, QString::number(value)); }

// Parsed like atoi, over the first maxChars characters: leading white space, an optional sign,
// then digits up to the first non-digit; no digits gives 0.
int GetDlgItemInt(HWND page, int id, int maxChars) {
    const QString t = GetDlgItemText(page, id).left(maxChars);
    int i = 0;
    while (i < t.size() && t[i].isSpace()) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long v = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i)
        v = qMin(v * 10 + (t[i].unicode() - '0'), 1LL << 31);
    return int(qBound(-(1LL << 31), negative ? -v : v, (1LL << 31) - 1));
}

void CheckDlgButton(HWND page, int id, bool checked) {
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(page, id))) b->setChecked(checked);
}

bool IsDlgButtonChecked(HWND page, int id) {
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(page, id));
    return b && b->isChecked();
}

// Item data keeps the pointer as an integer, which findData and TreeFindData compare by value.
static QVariant DataOf(const void* data) { return QVariant::fromValue(quintptr(data)); }
static void* DataIn(const QVariant& v) { return reinterpret_cast<void*>(v.value<quintptr>()); }

int ComboAdd(HWND page, int id, const QString& text, const void* data) {
    QComboBox* c = Combo(page, id);
    if (!c) return -1;
    // Adding to an empty list must not select the new entry by itself.
    const int keep = c->currentIndex();
    c->addItem(text, DataOf(data));
    c->setCurrentIndex(keep);
    return c->count() - 1;
}

void ComboInsert(HWND page, int id, int index, const QString& text, const void* data) {
    QComboBox* c = Combo(page, id);
    if (!c) return;
    const int keep = c->currentIndex();
    c->insertItem(index, text, DataOf(data));
    // A selection at or after the insertion point moves down one: selected 2, inserting at 1 makes
    // it 3.
    c->setCurrentIndex(keep < 0 ? -1 : (keep >= index ? keep + 1 : keep));
}

void ComboDelete(HWND page, int id, int index) {
    QComboBox* c = Combo(page, id);
    if (!c || index < 0 || index >= c->count()) return;
    // The list shows nothing after its selected entry goes.
    const int keep = c->currentIndex();
    c->removeItem(index);
    // Selected 3, deleting 1 makes it 2; deleting the selected entry itself clears the selection.
    c->setCurrentIndex(keep == index ? -1 : (keep > index ? keep - 1 : keep));
}

void ComboSelect(HWND page, int id, int index) {
    QComboBox* c = Combo(page, id);
    // An index out of range clears the selection.
    if (c) c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

int ComboCurSel(HWND page, int id) {
    QComboBox* c = Combo(page, id);
    return c ? c->currentIndex() : -1;
}

int ComboCount(HWND page, int id) {
    QComboBox* c = Combo(page, id);
    return c ? c->count() : 0;
}

QString ComboText(HWND page, int id, int index) {
    QComboBox* c = Combo(page, id);
    return c && index >= 0 && index < c->count() ? c->itemText(index) : QString();
}

int ComboFind(HWND page, int id, const QString& text) {
    QComboBox* c = Combo(page, id);
    if (!c) return -1;
    // The first entry whose text matches exactly.
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i) == text) return i;
    return -1;
}

void* ComboData(HWND page, int id, int index) {
    QComboBox* c = Combo(page, id);
    return c && index >= 0 && index < c->count() ? DataIn(c->itemData(index)) : nullptr;
}

int ComboFindData(HWND page, int id, const void* data) {
    QComboBox* c = Combo(page, id);
    return c ? c->findData(DataOf(data)) : -1;
}

// Creates no widget: it gives the number edit arrows and returns that same edit, which every
// UpDown function takes; null when editId does not name a number edit.
HWND CreateUpDown(HWND page, int editId, int minPos, int maxPos, int pos) {
    auto* e = dynamic_cast<NumberEdit*>(GetDlgItem(page, editId));
    if (!e) return nullptr;
    e->Attach(minPos, maxPos, pos);
    return e;
}

int UpDownGetPos(HWND upDown) {
    auto* e = dynamic_cast<NumberEdit*>(upDown);
    return e ? e->Pos() : 0;
}

void UpDownSetPos(HWND upDown, int pos) {
    if (auto* e = dynamic_cast<NumberEdit*>(upDown)) e->SetPos(pos);
}

void UpDownStep(HWND upDown, int steps) {
    // Moves as the arrows would, WM_VSCROLL included.
    if (auto* e = dynamic_cast<NumberEdit*>(upDown)) e->stepBy(steps);
}

// Unlike the page's controls, the geometry is in pixels and the slider is shown at once.
HWND CreateTrackBar(HWND page, int id, int x, int y, int w, int h) {
    auto* t = new TrackBar(page);
    t->setObjectName(IdName(id));
    t->setGeometry(x, y, w, h);
    t->show();
    return t;
}

void SetTrackHook(HWND slider, TRACKHOOK hook) {
    if (auto* t = dynamic_cast<TrackBar*>(slider)) t->hook = hook;
}

void TrackSetRange(HWND slider, int minPos, int maxPos) {
    if (auto* t = dynamic_cast<TrackBar*>(slider)) t->setRange(minPos, maxPos);
}

void TrackSetPos(HWND slider, int pos) {
    if (auto* t = dynamic_cast<TrackBar*>(slider)) t->setValue(pos);
}

int TrackGetPos(HWND slider) {
    auto* t = dynamic_cast<TrackBar*>(slider);
    return t ? t->value() : 0;
}

void TrackSetSelStart(HWND slider, int pos) {
    if (auto* t = dynamic_cast<TrackBar*>(slider)) t->selStart = pos;
}

void TrackSetSelEnd(HWND slider, int pos) {
    if (auto* t = dynamic_cast<TrackBar*>(slider)) t->selEnd = pos;
}

HWND CreateTreeView(HWND page, int id, int x, int y, int w, int h) {
    auto* t = new TreeView(page);
    t->setObjectName(IdName(id));
    t->setGeometry(x, y, w, h);
    t->show();
    return t;
}

HTREEITEM TreeInsertItem(HWND tree, HTREEITEM parent, const QString& text, const void* data) {
    TreeView* t = Tree(tree);
    if (!t) return nullptr;
    // A null parent adds a top-level item; the new item goes last among its siblings.
    QTreeWidgetItem* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(t);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, DataOf(data));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void* TreeItemData(HWND tree, HTREEITEM item) {
    return Tree(tree) && item ? DataIn(Item(item)->data(0, Qt::UserRole)) : nullptr;
}

HTREEITEM TreeFindData(HWND tree, const void* data) {
    TreeView* t = Tree(tree);
    if (!t) return nullptr;
    const QVariant key = DataOf(data);
    // The first match in the iterator's order, a parent before its children.
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole) == key) return *it;
    return nullptr;
}

void TreeDeleteItem(HWND tree, HTREEITEM item) {
    // Deleting an item deletes its children with it.
    if (Tree(tree) && item) delete Item(item);
}

void TreeDeleteAll(HWND tree) {
    if (TreeView* t = Tree(tree)) t->clear();
}

HTREEITEM TreeGetSelection(HWND tree) {
    TreeView* t = Tree(tree);
    if (!t) return nullptr;
    const QList<QTreeWidgetItem*> sel = t->selectedItems();
    // Single selection leaves at most one item here.
    return sel.isEmpty() ? nullptr : sel.first();
}

void TreeSelectItem(HWND tree, HTREEITEM item) {
    if (TreeView* t = Tree(tree)) t->setCurrentItem(Item(item));
}

QString TreeGetItemText(HWND tree, HTREEITEM item) {
    return Tree(tree) && item ? Item(item)->text(0) : QString();
}

void TreeSetItemText(HWND tree, HTREEITEM item, const QString& text) {
    if (Tree(tree) && item) Item(item)->setText(0, text);
}

void TreeEnsureVisible(HWND tree, HTREEITEM item) {
    TreeView* t = Tree(tree);
    if (!t || !item) return;
    // Every ancestor is expanded first so that the item has a row to scroll to.
    for (QTreeWidgetItem* p = Item(item)->parent(); p; p = p->parent()) p->setExpanded(true);
    t->scrollToItem(Item(item));
}

void TreeExpandAll(HWND tree) {
    if (TreeView* t = Tree(tree)) t->expandAll();
}

HTREEITEM TreeHitTest(HWND tree, QPoint screenPos) {
    TreeView* t = Tree(tree);
    if (!t) return nullptr;
    QTreeWidgetItem* item = t->itemAt(t->viewport()->mapFromGlobal(screenPos));
    if (!item) return nullptr;
    // Only the label counts, not the empty row to its right.
    const QRect r = t->visualItemRect(item);
    // The label plus 8 pixels counts as a hit; a click further right in the row gives null.
    const int textWidth = t->fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return t->viewport()->mapFromGlobal(screenPos).x() <= r.left() + textWidth ? item : nullptr;
}

void TreeEditLabel(HWND tree, HTREEITEM item) {
    TreeView* t = Tree(tree);
    if (t && item) t->Edit(Item(item));
}

bool TreeIsEditing(HWND tree) {
    TreeView* t = Tree(tree);
    return t && t->Editing();
}

int TreeChildCount(HWND tree, HTREEITEM item) {
    TreeView* t = Tree(tree);
    if (!t) return 0;
    // A null item stands for the top level.
    return item ? Item(item)->childCount() : t->topLevelItemCount();
}

HTREEITEM TreeChild(HWND tree, HTREEITEM item, int index) {
    TreeView* t = Tree(tree);
    if (!t || index < 0 || index >= TreeChildCount(tree, item)) return nullptr;
    return item ? Item(item)->child(index) : t->topLevelItem(index);
}

QPoint TreeItemCenter(HWND tree, HTREEITEM item) {
    TreeView* t = Tree(tree);
    if (!t || !item) return {};
    const QRect r = t->visualItemRect(Item(item));
    const int textWidth = t->fontMetrics().horizontalAdvance(Item(item)->text(0));
    // A screen point two pixels right of the label's middle, on the row's vertical centre.
    return t->viewport()->mapToGlobal(QPoint(r.left() + textWidth / 2 + 2, r.center().y()));
}

namespace {

class TabStrip : public QTabBar {
public:
    explicit TabStrip(QWidget* parent) : QTabBar(parent) {
        setExpanding(false);
        setDrawBase(false);
        // The hook hears every change of tab, including one made by TabSetCurSel.
        connect(this, &QTabBar::currentChanged, this, [this](int) {
            if (hook) hook(this);
        });
    }
    TABHOOK hook = nullptr;
};

// The container paints as a plain widget, after its hook.
class Container : public QWidget {
public:
    Container(QWidget* parent, PAINTHOOK hook) : QWidget(parent), hook_(hook) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        // The hook paints before the widget's own painting.
        if (hook_) hook_(this);
        QWidget::paintEvent(e);
    }

private:
    PAINTHOOK hook_;
};

}  // namespace

// Unlike CreateTrackBar and CreateTreeView, neither this nor CreateContainer calls show.
HWND CreateTabStrip(HWND parent, int id, int x, int y, int w, int h) {
    auto* t = new TabStrip(parent);
    t->setObjectName(IdName(id));
    t->setGeometry(x, y, w, h);
    return t;
}

void SetTabChangeHook(HWND strip, TABHOOK hook) {
    if (auto* t = dynamic_cast<TabStrip*>(strip)) t->hook = hook;
}

void TabInsert(HWND strip, int index, const QString& text) {
    // These work on any QTabBar, not only those made by CreateTabStrip.
    if (auto* t = qobject_cast<QTabBar*>(strip)) t->insertTab(index, text);
}

int TabCurSel(HWND strip) {
    auto* t = qobject_cast<QTabBar*>(strip);
    return t ? t->currentIndex() : -1;
}

void TabSetCurSel(HWND strip, int index) {
    if (auto* t = qobject_cast<QTabBar*>(strip)) t->setCurrentIndex(index);
}

int TabRowHeight(HWND strip) {
    auto* t = qobject_cast<QTabBar*>(strip);
    return t ? t->sizeHint().height() : 0;
}

HWND CreateContainer(HWND parent, int id, int x, int y, int w, int h, PAINTHOOK onPaint) {
    auto* c = new Container(parent, onPaint);
    c->setObjectName(IdName(id));
    c->setGeometry(x, y, w, h);
    return c;
}

void MoveWindow(HWND window, int x, int y, int w, int h) {
    if (window) window->setGeometry(x, y, w, h);
}

void ShowWindow(HWND window, bool show) {
    if (window) window->setVisible(show);
}

bool IsWindowVisible(HWND window) { return window && window->isVisible(); }

void InvalidateWindow(HWND window) {
    if (window) window->update();
}

void FocusControl(HWND control) {
    if (control) control->setFocus();
}

void TrackPopupMenu(std::span<const MenuEntry> entries, QPoint screenPos, HWND page) {
    const std::vector<MenuEntry> list(entries.begin(), entries.end());
    // The entries are copied into a vector for PopupMenu.
    const int id = CurrentPrompter()->PopupMenu(list, screenPos);
    // Id 0 means nothing was chosen; otherwise the page gets WM_COMMAND with the id in the low
    // word, code 0 and no control.
    if (id) SendPageMessage(page, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}
