/*
 * Shows one member's profile, a header with a status bar and pills followed by info, membership
 * and device sections and an optional link to the permissions page, all drawn from MemberProfileVm
 * and redrawn in full by rebuild on each changed signal. Edits go through picker or editor sheets:
 * each coroutine opens a sheet, checks that the screen still exists and that something was chosen,
 * then calls updateMember and toasts on success. Which rows are tappable is decided on each
 * rebuild from the view model's can* checks, and rows with no permission get an empty callback.
 */
#include "settings/team/member_profile_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/team/device_limit_sheet.h"
#include "settings/team/member_common.h"
#include "settings/team/member_profile_vm.h"
#include "settings/team/team_routes.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor accentColour() { return baseTheme().primaryColor; }
QColor errorColour() { return baseTheme().errorColor; }

// A blank or whitespace-only value shows a dash in the placeholder colour with no copy button;
// otherwise the button copies the trimmed value.
QWidget *contactRow(QWidget *context, const QString &icon, const QString &label, const std::optional<QString> &value)
{
    const QString v = value.value_or(QString()).trimmed();
    if (v.isEmpty())
        return memberInfoRow(icon, label, QStringLiteral("—"), {}, nullptr, baseTheme().textPlaceholderColor);
    QPointer<QWidget> ctx(context);
    const auto copy = [ctx, v] {
        QApplication::clipboard()->setText(v);
        if (ctx)
            KorvelToast::showSuccessToast(ctx, S::current().copied());
    };
    SvgIconButton::Options o;
    o.size = 16;
    o.padding = QMargins(6, 6, 6, 6);
    auto *button = new SvgIconButton(QStringLiteral("Copy"), copy, o);
    button->setToolTip(S::current().copy());
    button->setObjectName(QStringLiteral("copyButton"));
    return memberInfoRow(icon, label, v, {}, button);
}

// Shows "3 / 5", or just "3" when there is no limit; reaching the limit already counts as over, so
// 5 / 5 turns red and sets overLimit.
QWidget *deviceUsageChip(int inUse, std::optional<int> limit)
{
    const QColor color = limit && inUse >= *limit ? errorColour() : baseTheme().textSecondaryColor;
    const QString text = QString::number(inUse) + (limit ? QStringLiteral(" / ") + QString::number(*limit) : QString());
    QWidget *pill = memberPill(QString(), text, color);
    pill->setObjectName(QStringLiteral("deviceUsage"));
    pill->setProperty("overLimit", limit && inUse >= *limit);
    return pill;
}

// The subtitle joins the version and the last handshake date with " · "; a blank version or a
// handshake time of zero or less is left out, and the line is dropped when both are missing.
QWidget *deviceRow(const LicenseDeviceModel &d)
{
    const BaseTheme b = baseTheme();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("deviceRow"));
    const QString icon = deviceIconFor(d.appSourceKey);
    row->setProperty("deviceIcon", icon);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 8, 4, 8);
    h->setSpacing(12);
    h->addWidget(new SvgIcon(icon, 18, b.textSecondaryColor), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    AppTextOptions mo;
    mo.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    mo.maxLines = 1;
    const QString model = d.deviceModel.trimmed();
    texts->addWidget(new AppText(model.isEmpty() ? QStringLiteral("—") : model, mo));
    QStringList parts;
    if (!d.lastDeviceAppVersion.trimmed().isEmpty())
        parts << QStringLiteral("v") + d.lastDeviceAppVersion.trimmed();
    if (d.lastHandshakeAt > 0)
        parts << formatMemberDate(d.lastHandshakeAt);
    if (!parts.isEmpty()) {
        AppTextOptions so;
        so.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
        texts->addWidget(new AppText(parts.join(QStringLiteral(" · ")), so));
    }
    h->addLayout(texts, 1);
    return row;
}

// The object name is always managePermissions, whatever the arguments.
QWidget *actionTile(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap)
{
    const BaseTheme b = baseTheme();
    auto *row = new MemberTappable(std::move(onTap));
    row->setObjectName(QStringLiteral("managePermissions"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 8, 4, 8);
    h->setSpacing(12);
    h->addWidget(new SvgIcon(icon, 20, accentColour()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    AppTextOptions to;
    to.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    texts->addWidget(new AppText(title, to));
    AppTextOptions so;
    so.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    texts->addWidget(new AppText(subtitle, so));
    h->addLayout(texts, 1);
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // The chevron is mirrored for right-to-left layouts so it points in the reading direction.
    h->addWidget(new SvgIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 16, b.textSecondaryColor));
    return new MemberCard(row, 8);
}

// Header with a thin bar in the status colour, the display name, and pills for role, status and,
// for the current user, "you".
QWidget *profileHeader(const LicenseMemberModel &m, bool isSelf)
{
    const BaseTheme b = baseTheme();
    const S &s = S::current();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("profileHeader"));
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    struct Bar : QWidget {
        QColor color;
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // The 2-pixel corner radius rounds the 4x44 bar into a pill shape.
            p.drawRoundedRect(rect(), 2, 2);
        }
    };
    auto *bar = new Bar;
    bar->color = MemberStatusL10n::color(m.status);
    bar->setFixedSize(4, 44);
    h->addWidget(bar);
    auto *v = new QVBoxLayout;
    v->setSpacing(6);
    AppTextOptions no;
    no.style = appTheme().textStyle(AppTextEnum::titleLarge).withWeight(700);
    no.maxLines = 1;
    no.textAlign = Qt::AlignLeading | Qt::AlignVCenter;
    auto *name = new AppText(m.displayName(), no);
    name->setObjectName(QStringLiteral("profileName"));
    v->addWidget(name);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(memberPill(QStringLiteral("ShieldCheck"), MemberRoleL10n::label(m.role), b.textSecondaryColor));
    pills->addWidget(memberPill(QString(), MemberStatusL10n::label(m.status), MemberStatusL10n::color(m.status)));
    if (isSelf)
        pills->addWidget(memberPill(QStringLiteral("Person"), s.you(), b.textSecondaryColor));
    pills->addStretch(1);
    v->addLayout(pills);
    h->addLayout(v, 1);
    return w;
}
} // namespace

// The connection is made before onInit so the first emission from loading reaches rebuild.
MemberProfileScreen::MemberProfileScreen(std::optional<QString> memberId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("memberProfileScreen"));
    _vm = new MemberProfileVm(std::make_shared<TeamRepo>(), std::move(memberId), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = S::current().memberProfile();
    outer->addWidget(new CustomAppBar(bar, this));
    outer->addWidget(memberScrollColumn(&_column), 1);
    connect(_vm, &MemberProfileVm::changed, this, &MemberProfileScreen::rebuild);
    rebuild();
    _vm->onInit();
}

MemberProfileScreen::~MemberProfileScreen() = default;

QWidget *MemberProfileScreen::buildPage(std::optional<QString> memberId) { return new AppScaffold(new MemberProfileScreen(std::move(memberId))); }

void MemberProfileScreen::_reportResult(bool ok)
{
    // Failures show no toast here.
    if (ok)
        KorvelToast::showSuccessToast(this, S::current().memberUpdated());
}

QCoro::Task<void> MemberProfileScreen::_pickStatus()
{
    const auto m = _vm->member();
    if (!m)
        co_return;
    QPointer<MemberProfileScreen> self(this);
    // A fixed set of three statuses; a current status outside it gives index -1, so any pick
    // counts as a change.
    const QList<MemberStatus> options = {MemberStatus::active, MemberStatus::invited, MemberStatus::disable};
    QStringList labels;
    for (MemberStatus st : options)
        labels << MemberStatusL10n::label(st);
    const int current = int(options.indexOf(m->status));
    const auto picked = co_await showBottomSheetOrDialogFor<int>(
        this, [&](QWidget *) { return buildChoiceSheet(S::current().changeStatus(), labels, current); });
    if (!self || !picked || *picked == current)
        co_return;
    // Only the status argument is set; the null arguments leave the other fields unchanged.
    const bool ok = co_await _vm->updateMember(std::nullopt, std::nullopt, std::nullopt, options[*picked]);
    if (self)
        _reportResult(ok);
}

QCoro::Task<void> MemberProfileScreen::_pickRole()
{
    const auto m = _vm->member();
    if (!m)
        co_return;
    QPointer<MemberProfileScreen> self(this);
    QList<MemberRole> options = _vm->allowedRoles();
    // Sorted by enum value so the list order does not depend on how the view model returns the
    // roles.
    std::sort(options.begin(), options.end(), [](MemberRole a, MemberRole b) { return int(a) < int(b); });
    QStringList labels;
    for (MemberRole r : options)
        labels << MemberRoleL10n::label(r);
    // If the current role is not among the allowed ones the index is -1, so any pick differs and
    // is sent.
    const int current = int(options.indexOf(m->role));
    const auto picked = co_await showBottomSheetOrDialogFor<int>(
        this, [&](QWidget *) { return buildChoiceSheet(S::current().changeRole(), labels, current); });
    if (!self || !picked || *picked == current)
        co_return;
    const bool ok = co_await _vm->updateMember(std::nullopt, std::nullopt, options[*picked], std::nullopt);
    if (self)
        _reportResult(ok);
}

QCoro::Task<void> MemberProfileScreen::_editFullName()
{
    const auto m = _vm->member();
    if (!m)
        co_return;
    QPointer<MemberProfileScreen> self(this);
    const QString initial = m->fullname.value_or(QString());
    co_await showBottomSheetOrDialog(this, [self, initial](QWidget *) {
        return buildTextEditorSheet(S::current().editFullName(), initial, [self](QString text) -> QCoro::Task<void> {
            if (!self)
                co_return;
            // The name is trimmed, so an all-blank entry is sent as an empty string.
            const bool ok = co_await self->_vm->updateMember(std::nullopt, text.trimmed());
            if (self)
                self->_reportResult(ok);
        });
    });
}

QCoro::Task<void> MemberProfileScreen::_editDeviceLimit()
{
    const auto m = _vm->member();
    if (!m)
        co_return;
    QPointer<MemberProfileScreen> self(this);
    // The sheet gets the current limit and the device count; a cancelled sheet returns no value
    // and nothing is sent.
    const std::optional<int> limit = co_await DeviceLimitSheet::show(this, m->deviceLimit, m->deviceCount());
    if (!self || !limit)
        co_return;
    const bool ok = co_await _vm->updateMember(*limit);
    if (self)
        _reportResult(ok);
}

// Order of checks: no member gives a spinner while loading or a "no members" note, no view
// permission gives a lock note, and only then is the full profile drawn.
void MemberProfileScreen::rebuild()
{
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    clearLayout(_column);
    MemberProfileVm *vm = _vm;
    const std::optional<LicenseMemberModel> member = vm->member();
    if (!member) {
        _column->addWidget(vm->isLoading() ? memberLoading() : memberNote(QStringLiteral("Profile2User"), s.noMembersFound()));
        _column->addStretch(1);
        return;
    }
    if (!vm->canView()) {
        _column->addWidget(memberNote(QStringLiteral("LockPassword"), s.noPermissionToView()));
        _column->addStretch(1);
        return;
    }
    const LicenseMemberModel &m = *member;
    QPointer<MemberProfileScreen> self(this);
    // Turns a member coroutine into a plain callback guarded by the screen pointer; the returned
    // task is discarded.
    const auto run = [self](QCoro::Task<void> (MemberProfileScreen::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };

    _column->addWidget(profileHeader(m, vm->isSelf()));
    if (!vm->error().isEmpty())
        _column->addWidget(memberErrorNote(vm->error(), [vm] { vm->dismissError(); }));

    _column->addWidget(memberSectionTitle(s.memberInfo()));
    QWidget *nameRow = memberInfoRow(QStringLiteral("Profile2User"), s.fullName(), m.displayName(),
                                     vm->canEdit() ? run(&MemberProfileScreen::_editFullName) : std::function<void()>());
    nameRow->setObjectName(QStringLiteral("fullNameRow"));
    _column->addWidget(memberRowGroup({nameRow, contactRow(this, QStringLiteral("Email"), s.emailLabel(), m.email),
                                       contactRow(this, QStringLiteral("Support"), s.mobileLabel(), m.mobile)}));

    _column->addWidget(memberSectionTitle(s.membership()));
    QWidget *roleRow = memberInfoRow(QStringLiteral("CheckSquare"), s.role(), MemberRoleL10n::label(m.role),
                                     vm->canChangeRole() ? run(&MemberProfileScreen::_pickRole) : std::function<void()>());
    roleRow->setObjectName(QStringLiteral("roleRow"));
    // Stays null when the current user may not change the status.
    QWidget *statusRow = nullptr;
    if (vm->canChangeStatus()) {
        statusRow = memberInfoRow(QStringLiteral("Select"), s.status(), MemberStatusL10n::label(m.status),
                                  run(&MemberProfileScreen::_pickStatus), nullptr, MemberStatusL10n::color(m.status));
        statusRow->setObjectName(QStringLiteral("statusRow"));
    }
    QWidget *joinRow = memberInfoRow(QStringLiteral("ClockSquare"), s.joinedAt(), formatMemberIsoDate(m.joinedAt).value_or(QStringLiteral("—")));
    _column->addWidget(memberRowGroup({roleRow, statusRow, joinRow}));
    // Owners get a note that their role is fixed.
    if (m.role == MemberRole::owner)
        _column->addWidget(memberFootNote(s.ownerRoleCannotBeChanged()));

    _column->addWidget(memberSectionTitle(s.devices()));
    // No limit shows a dash, a limit of 1 the singular text, and any other number the counted
    // form, e.g. 3.
    const QString limitText = !m.deviceLimit ? QStringLiteral("—") : *m.deviceLimit == 1 ? s.deviceCountSingle() : s.deviceCount(*m.deviceLimit);
    QWidget *limitRow = memberInfoRow(QStringLiteral("DesktopVersion"), s.deviceLimit(), limitText,
                                      vm->canEdit() ? run(&MemberProfileScreen::_editDeviceLimit) : std::function<void()>(),
                                      deviceUsageChip(m.deviceCount(), m.deviceLimit));
    limitRow->setObjectName(QStringLiteral("deviceLimitRow"));
    QList<QWidget *> deviceRows{limitRow};
    // With no devices a placeholder row follows the limit row; otherwise there is one row per
    // device.
    if (m.deviceCount() == 0) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("noDevices"));
        auto *eh = new QHBoxLayout(empty);
        eh->setContentsMargins(4, 10, 4, 10);
        eh->addWidget(new SvgIcon(QStringLiteral("ForbiddenCircle"), 18, b.textPlaceholderColor));
        AppTextOptions eo;
        eo.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(b.textSecondaryColor);
        eh->addWidget(new AppText(s.noDevices(), eo), 1);
        deviceRows << empty;
    } else {
        for (const LicenseDeviceModel &d : *m.devices)
            deviceRows << deviceRow(d);
    }
    _column->addWidget(memberRowGroup(deviceRows));
    _column->addWidget(memberFootNote(s.deviceLimitExplanation()));

    // The tile is shown only when permissions may be edited; it pushes the permissions route with
    // the member id and does nothing when there is no id or no root navigator.
    if (vm->canEditPermissions()) {
        _column->addWidget(memberSectionTitle(s.actions()));
        const std::optional<QString> id = vm->memberId();
        _column->addWidget(actionTile(QStringLiteral("LockKeyhole"), s.managePermissions(), s.tapToEdit(), [id] {
            if (!id)
                return;
            if (auto *nav = AppNavigator::root())
                nav->pushNamed(QString::fromLatin1(team_routes::memberPermissions), {}, {{QStringLiteral("memberId"), *id}});
        }));
    }
    _column->addStretch(1);
}

} // namespace korvel
