/*
 * Builds the permissions page for one member on top of MemberPermissionsVm: an app bar, a
 * scrollable column of permission rows, and a bottom bar holding Save. The view model's changed
 * signal drives rebuild, which clears the column and redraws every row from the view model's
 * current categories. Toggle and value rows write their edits straight into the view model as
 * pending values, and Save runs the view model's save and shows a toast on success. Callbacks and
 * coroutines hold a QPointer to the screen, so work that resumes after the screen is gone returns
 * without touching it.
 */
#include "settings/team/member_permissions_screen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "settings/team/device_limit_sheet.h"
#include "settings/team/member_common.h"
#include "settings/team/member_permissions_vm.h"

namespace korvel {

namespace {
using Json = nlohmann::ordered_json;

// Strings come out without JSON quotes and null comes out empty; any other value is shown as its
// compact JSON dump, e.g. 5 gives "5" and true gives "true".
QString valueText(const Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump());
}

// A block that takes no input and is drawn faded (the read-only permissions).
class InertBlock : public QWidget {
public:
    // With inert false the block is an ordinary container; with true it drops mouse input for
    // itself and its children and paints them at 55% opacity.
    explicit InertBlock(bool inert)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents, inert);
        if (inert) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.55);
            setGraphicsEffect(fade);
        }
    }
};

// Pill with no icon, in the secondary text colour, used for each item of a multiselect value.
QWidget *chip(const QString &text)
{
    return memberPill(QString(), text, baseTheme().textSecondaryColor);
}
} // namespace

// The changed connection is made before onInit because load emits changed as soon as it starts,
// and that emission is what shows the loading state.
MemberPermissionsScreen::MemberPermissionsScreen(QString memberId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("memberPermissionsScreen"));
    const S &s = S::current();
    // The view model is parented to the screen, so it is deleted with the screen; it gets its own
    // TeamRepo.
    _vm = new MemberPermissionsVm(std::make_shared<TeamRepo>(), std::move(memberId), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.permissions();
    outer->addWidget(new CustomAppBar(bar, this));
    outer->addWidget(memberScrollColumn(&_column), 1);
    _saveBar = new QWidget(this);
    _saveBar->setObjectName(QStringLiteral("saveBar"));
    auto *sb = new QHBoxLayout(_saveBar);
    sb->setContentsMargins(24, 8, 24, 16);
    // The button's callback can outlive the screen, so it reaches _save only through this guarded
    // pointer.
    QPointer<MemberPermissionsScreen> self(this);
    _saveButton = AppButton::filled([self] {
        if (self)
            self->_save();
    }, s.save());
    _saveButton->setObjectName(QStringLiteral("savePermissions"));
    sb->addWidget(_saveButton, 1);
    outer->addWidget(_saveBar);
    connect(_vm, &MemberPermissionsVm::changed, this, &MemberPermissionsScreen::rebuild);
    // Draws the initial state before any load has started.
    rebuild();
    _vm->onInit();
}

MemberPermissionsScreen::~MemberPermissionsScreen() = default;

QWidget *MemberPermissionsScreen::buildPage(QString memberId) { return new AppScaffold(new MemberPermissionsScreen(std::move(memberId))); }

// The view model returns false when the member is read-only, a save is already running, or the
// request fails; a failure reaches the user through the view model's error, which rebuild shows as
// a note.
QCoro::Task<void> MemberPermissionsScreen::_save()
{
    QPointer<MemberPermissionsScreen> self(this);
    const bool ok = co_await _vm->save();
    if (self && ok)
        KorvelToast::showSuccessToast(this, S::current().permissionsUpdated());
}

// The entry is taken by value because the coroutine keeps using it after the caller's row may have
// been rebuilt away.
QCoro::Task<void> MemberPermissionsScreen::_editValue(MemberPermissionEntryModel entry)
{
    QPointer<MemberPermissionsScreen> self(this);
    // Read before the sheet opens: it decides numeric mode and is the fallback for numeric text
    // that does not parse.
    const Json current = _vm->valueOf(entry.key);
    const bool numeric = current.is_number();
    // The editor callback captures plain copies of the view model pointer and key; the self check
    // inside it also covers vm, because the view model is owned by the screen.
    MemberPermissionsVm *vm = _vm;
    const QString key = entry.key;
    co_await showBottomSheetOrDialog(this, [=](QWidget *) {
        return buildTextEditorSheet(entry.title, valueText(current), [self, vm, key, current, numeric](QString text) -> QCoro::Task<void> {
            if (!self)
                co_return;
            Json value = text.toStdString();
            // A whole number wins, then a real number, otherwise the old value stays: "12" gives
            // 12, "1.5" gives 1.5, "abc" leaves current unchanged.
            if (numeric) {
                bool isInt = false;
                const qlonglong i = text.toLongLong(&isInt);
                bool isReal = false;
                const double d = text.toDouble(&isReal);
                value = isInt ? Json(i) : isReal ? Json(d) : current;
            }
            // If the parsed value equals the loaded one, setValue drops the pending edit instead
            // of storing it.
            vm->setValue(key, value);
            co_return;
        }, numeric);
    });
}

// Builds one row for an entry according to its type; returns nullptr for a type outside the three
// handled cases.
QWidget *MemberPermissionsScreen::permissionRow(const MemberPermissionEntryModel &entry)
{
    const BaseTheme b = baseTheme();
    const Json value = _vm->valueOf(entry.key);
    const bool readOnly = _vm->isReadOnly();
    MemberPermissionsVm *vm = _vm;
    const QString key = entry.key;
    const QString description = entry.description.value_or(QString()).trimmed();
    switch (entry.type) {
    case MemberPermissionEntryType::toggle: {
        // The switch is on only for a JSON boolean true; null, numbers or strings all show it off.
        auto *sw = new AppSwitch(entry.title, value.is_boolean() && value.get<bool>(), [vm, key](bool on) { vm->setValue(key, on); },
                                 QStringLiteral("CheckSquare"), description);
        sw->setObjectName(QStringLiteral("permissionToggle"));
        sw->setProperty("permissionKey", key);
        sw->setContentsMargins(4, 8, 4, 8);
        return sw;
    }
    case MemberPermissionEntryType::value: {
        QPointer<MemberPermissionsScreen> self(this);
        const QString shown = valueText(value);
        // Read-only rows get an empty callback, so tapping them does nothing; editable rows open
        // the editor through a guarded pointer.
        auto *row = new MemberTappable(readOnly ? std::function<void()>() : std::function<void()>([self, entry] {
            if (self)
                self->_editValue(entry);
        }));
        row->setObjectName(QStringLiteral("permissionValue"));
        row->setProperty("permissionKey", key);
        row->setProperty("shownValue", shown);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 8, 4, 8);
        h->setSpacing(12);
        h->addWidget(new SvgIcon(QStringLiteral("Settings"), 18, b.textSecondaryColor));
        auto *texts = new QVBoxLayout;
        texts->addWidget(AppText::titleSmall(entry.title));
        if (!description.isEmpty()) {
            AppTextOptions o;
            o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
            o.maxLines = 2;
            texts->addWidget(new AppText(description, o));
        }
        h->addLayout(texts, 1);
        AppTextOptions vo;
        vo.style = appTheme().textStyle(AppTextEnum::titleSmall).withColor(b.textSecondaryColor);
        // An empty value is shown as a dash so the row never ends blank.
        h->addWidget(new AppText(shown.isEmpty() ? QStringLiteral("—") : shown, vo));
        if (!readOnly)
            h->addWidget(new SvgIcon(QStringLiteral("Edit"), 14, b.textSecondaryColor));
        return row;
    }
    // Multiselect values are display-only: no tap handler, and one chip per array item, with no
    // chip row at all for an empty or non-array value.
    case MemberPermissionEntryType::multiselect: {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("permissionList"));
        row->setProperty("permissionKey", key);
        auto *v = new QVBoxLayout(row);
        v->setContentsMargins(4, 8, 4, 8);
        auto *h = new QHBoxLayout;
        h->setSpacing(12);
        h->addWidget(new SvgIcon(QStringLiteral("ChecklistMinimalistic"), 18, b.textSecondaryColor));
        auto *texts = new QVBoxLayout;
        texts->addWidget(AppText::titleSmall(entry.title));
        if (!description.isEmpty()) {
            AppTextOptions o;
            o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
            texts->addWidget(new AppText(description, o));
        }
        h->addLayout(texts, 1);
        v->addLayout(h);
        if (value.is_array() && !value.empty()) {
            auto *chips = new QHBoxLayout;
            chips->setSpacing(6);
            chips->setContentsMargins(30, 4, 0, 0);
            for (const Json &item : value)
                chips->addWidget(chip(valueText(item)));
            chips->addStretch(1);
            v->addLayout(chips);
        }
        return row;
    }
    }
    return nullptr;
}

// Runs on every changed signal and rebuilds the whole column, so rows never hold state of their
// own between updates.
void MemberPermissionsScreen::rebuild()
{
    const S &s = S::current();
    clearLayout(_column);
    MemberPermissionsVm *vm = _vm;
    // Save is enabled only with pending edits and no save in flight, which keeps a second request
    // from starting while one runs.
    _saveBar->setVisible(!vm->isReadOnly() && !vm->categories().isEmpty());
    _saveButton->setEnabled(vm->hasChanges() && !vm->isSaving());
    // A reload with entries already present keeps showing the rows instead of the spinner.
    if (vm->isLoading() && vm->entries().isEmpty()) {
        _column->addWidget(memberLoading());
        _column->addStretch(1);
        return;
    }
    const QList<PermissionCategory> categories = vm->categories();
    if (categories.isEmpty()) {
        _column->addWidget(memberNote(QStringLiteral("LockKeyhole"), s.noPermissions()));
        _column->addStretch(1);
        return;
    }
    if (!vm->error().isEmpty())
        _column->addWidget(memberErrorNote(vm->error(), [vm] { vm->dismissError(); }));
    if (vm->isReadOnly())
        _column->addWidget(memberFootNote(vm->isOwner() ? s.ownerHasAllPermissions() : s.permissionDeniedMessage()));
    // Wraps all categories so that read-only mode fades them and blocks clicks in one place.
    auto *block = new InertBlock(vm->isReadOnly());
    block->setObjectName(QStringLiteral("permissionCategories"));
    auto *bv = new QVBoxLayout(block);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(8);
    for (const PermissionCategory &c : categories) {
        bv->addWidget(memberSectionTitle(c.title));
        QList<QWidget *> rows;
        for (const MemberPermissionEntryModel &e : c.entries)
            rows << permissionRow(e);
        bv->addWidget(memberRowGroup(rows));
    }
    _column->addWidget(block);
    _column->addStretch(1);
}

} // namespace korvel
