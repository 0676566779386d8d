/*
 * Shows the team's members: an app-bar add button, filter chips with counts, an optional error
 * note, the member tiles or a loading or empty note, and a footer hint with the seated count.
 * rebuild clears the column and creates all of it again on each changed from the controller, so no
 * widget made here keeps state across changes. Tapping a tile pushes the member-profile route with
 * that member's userId; adding pushes the add-member route and hands it this page's controller.
 * Theme colours are read when a widget is built or painted.
 */
#include "settings/team/team_members_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "settings/team/member_common.h"
#include "settings/team/team_members_vm.h"
#include "settings/team/team_routes.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor accentColour() { return baseTheme().primaryColor; }

// Gives the chip label for each filter; the empty string after the switch is a fallback for values
// it does not list.
QString filterLabel(MemberFilter f)
{
    const S &s = S::current();
    switch (f) {
    case MemberFilter::all: return s.filterAll();
    case MemberFilter::active: return s.statusActive();
    case MemberFilter::invited: return s.statusInvited();
    case MemberFilter::disabled: return s.statusDisabled();
    }
    return {};
}

// One filter chip: filled in the accent colour when selected, else bordered in the divider colour.
class FilterChip : public MemberTappable {
public:
    // The label, count and selection are also set as properties, so they can be read through
    // property lookup.
    FilterChip(const QString &label, int count, bool selected, std::function<void()> onTap)
        : MemberTappable(std::move(onTap)), _selected(selected)
    {
        const BaseTheme b = baseTheme();
        setObjectName(QStringLiteral("filterChip"));
        setProperty("chipLabel", label);
        setProperty("chipCount", count);
        setProperty("selected", selected);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(14, 6, 14, 6);
        h->setSpacing(6);
        // Selected chips get white text on the accent fill; unselected ones use the placeholder
        // colour when their count is 0 and the secondary colour otherwise, so an unselected chip
        // with 0 members looks faded and has no badge.
        const QColor textColor = selected ? QColor(Qt::white) : count == 0 ? b.textPlaceholderColor : b.textSecondaryColor;
        AppTextOptions o;
        o.style = appTheme().textStyle(AppTextEnum::labelLarge).withColor(textColor).withWeight(selected ? 600 : 400);
        h->addWidget(new AppText(label, o));
        // Only a count above zero gets a badge.
        if (count > 0) {
            AppTextOptions bo;
            bo.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(textColor).withWeight(600);
            auto *badge = new AppText(QString::number(count), bo);
            badge->setObjectName(QStringLiteral("chipBadge"));
            badge->setContentsMargins(6, 0, 6, 0);
            h->addWidget(badge);
        }
        // A fixed size policy keeps each chip at its size hint; the stretch after the chips takes
        // the spare width.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A half-pixel inset places the 1-pixel pen on pixel centres inside the widget's rect.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (_selected) {
            p.setPen(QPen(accentColour(), 1));
            p.setBrush(accentColour());
        } else {
            p.setPen(QPen(appTheme().dividerColor(), 1));
            p.setBrush(appTheme().dialogBackground());
        }
        // A radius of half the height gives fully round ends.
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }

private:
    bool _selected;
};

QWidget *memberTile(const LicenseMemberModel &m, bool isSelf)
{
    const BaseTheme b = baseTheme();
    const S &s = S::current();
    const QString userId = m.userId;
    // The userId is copied into the lambda, so the tap does not depend on the model that was
    // passed in.
    auto *row = new MemberTappable([userId] {
        if (auto *nav = AppNavigator::root())
            nav->pushNamed(QString::fromLatin1(team_routes::memberProfile), {}, {{QStringLiteral("memberId"), userId}});
    });
    row->setObjectName(QStringLiteral("memberTile"));
    row->setProperty("userId", m.userId);
    row->setProperty("isSelf", isSelf);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(12);
    h->addWidget(memberAvatar(m.role, 40));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    AppTextOptions no;
    no.style = appTheme().textStyle(AppTextEnum::titleSmall).withWeight(600);
    no.maxLines = 1;
    auto *name = new AppText(m.displayName(), no);
    name->setObjectName(QStringLiteral("memberName"));
    first->addWidget(name);
    if (isSelf)
        first->addWidget(memberPill(QString(), s.you(), accentColour()));
    first->addStretch(1);
    texts->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    AppTextOptions ro;
    ro.style = appTheme().textStyle(AppTextEnum::bodySmall).withWeight(600).withColor(b.textSecondaryColor);
    second->addWidget(new AppText(MemberRoleL10n::label(m.role), ro));
    // Mobile wins over email; a value that is only whitespace counts as missing, and with neither
    // the contact text is left out.
    QString contact;
    if (m.mobile && !m.mobile->trimmed().isEmpty())
        contact = m.mobile->trimmed();
    else if (m.email && !m.email->trimmed().isEmpty())
        contact = m.email->trimmed();
    if (!contact.isEmpty()) {
        AppTextOptions co;
        co.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
        co.maxLines = 1;
        auto *c = new AppText(QStringLiteral(" · ") + contact, co);
        c->setObjectName(QStringLiteral("memberContact"));
        second->addWidget(c);
    }
    // The device icon and count appear only when the member has at least one device.
    if (m.deviceCount() > 0) {
        second->addSpacing(8);
        second->addWidget(new SvgIcon(QStringLiteral("DesktopVersion"), 14, b.textSecondaryColor));
        AppTextOptions dco;
        dco.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
        auto *count = new AppText(QString::number(m.deviceCount()), dco);
        count->setObjectName(QStringLiteral("memberDeviceCount"));
        second->addWidget(count);
    }
    second->addStretch(1);
    texts->addLayout(second);
    h->addLayout(texts, 1);

    // Paints a filled circle in the member's status colour over its whole 8 by 8 rect.
    struct Dot : QWidget {
        QColor color;
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(rect());
        }
    };
    auto *dot = new Dot;
    dot->color = MemberStatusL10n::color(m.status);
    dot->setFixedSize(8, 8);
    dot->setObjectName(QStringLiteral("statusDot"));
    h->addWidget(dot, 0, Qt::AlignVCenter);
    // The chevron follows the application's layout direction, so it points left in right-to-left
    // layouts.
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    h->addWidget(new SvgIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), 16, b.textSecondaryColor));
    return row;
}

QWidget *inviteHint(const QString &text, std::function<void()> onTap)
{
    const BaseTheme b = baseTheme();
    auto *box = new MemberTappable(onTap);
    box->setObjectName(QStringLiteral("inviteHint"));
    box->setProperty("hintText", text);
    box->setFrameShape(QFrame::NoFrame);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(8);
    h->addWidget(new SvgIcon(QStringLiteral("InfoCircle"), 16, b.textSecondaryColor));
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    h->addWidget(new AppText(text, o), 1);
    // The add-member link text appears only when a tap action is given.
    if (onTap) {
        AppTextOptions ao;
        ao.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(accentColour()).withWeight(600);
        auto *link = new AppText(S::current().addMember(), ao);
        link->setObjectName(QStringLiteral("inviteHintAction"));
        h->addWidget(link);
    }
    auto *card = new MemberCard(box, 0);
    return card;
}
} // namespace

TeamMembersScreen::TeamMembersScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("teamMembersScreen"));
    const S &s = S::current();
    // The page owns the team's controller and hands it to the add-member page it opens.
    _vm = new TeamMembersVm(std::make_shared<TeamRepo>(), this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.teamMembers();
    _addButton = AppButton::filled([this] { _onAddMember(); }, s.addMember());
    _addButton->setObjectName(QStringLiteral("appBarAddMember"));
    // Kept off the window's edge in either reading direction.
    auto *addHolder = new QWidget;
    auto *ah = new QHBoxLayout(addHolder);
    ah->setContentsMargins(16, 4, 16, 4);
    ah->addWidget(_addButton);
    bar.actions = {addHolder};
    outer->addWidget(new CustomAppBar(bar, this));
    outer->addWidget(memberScrollColumn(&_column), 1);

    // Connected before the first rebuild and onInit, so every state change that loading causes is
    // shown.
    connect(_vm, &TeamMembersVm::changed, this, &TeamMembersScreen::rebuild);
    rebuild();
    // The first rebuild shows the state before loading; onInit then starts the load.
    _vm->onInit();
}

TeamMembersScreen::~TeamMembersScreen() = default;

QWidget *TeamMembersScreen::buildPage() { return new AppScaffold(new TeamMembersScreen()); }

void TeamMembersScreen::_onAddMember()
{
    if (auto *nav = AppNavigator::root())
        nav->pushNamed(QString::fromLatin1(team_routes::addMember), {}, {}, RouteState::handOver(_vm));
}

void TeamMembersScreen::rebuild()
{
    const S &s = S::current();
    TeamMembersVm *vm = _vm;
    // The add button's visibility is worked out again on every rebuild.
    _addButton->setVisible(vm->canAddMember());
    // Everything from the last rebuild is removed before the new widgets go in.
    clearLayout(_column);

    auto *chipsRow = new QWidget;
    chipsRow->setObjectName(QStringLiteral("filterChips"));
    auto *ch = new QHBoxLayout(chipsRow);
    ch->setContentsMargins(0, 0, 0, 4);
    ch->setSpacing(8);
    for (MemberFilter f : {MemberFilter::all, MemberFilter::active, MemberFilter::invited, MemberFilter::disabled})
        ch->addWidget(new FilterChip(filterLabel(f), vm->countFor(f), vm->filter() == f, [vm, f] { vm->setFilter(f); }));
    ch->addStretch(1);
    _column->addWidget(chipsRow);

    if (!vm->error().isEmpty())
        _column->addWidget(memberErrorNote(vm->error(), [vm] { vm->dismissError(); }));

    const QList<LicenseMemberModel> visible = vm->visibleMembers();
    // The loading note is shown only while loading with no members yet; during a reload the list
    // stays on screen, and a filter that matches no one gives the empty note.
    if (vm->isLoading() && vm->members().isEmpty()) {
        _column->addWidget(memberLoading());
    } else if (!visible.isEmpty()) {
        const auto &me = KorvelHollbexPayment::instance()->currentMember();
        QList<QWidget *> tiles;
        for (const LicenseMemberModel &m : visible)
            tiles << memberTile(m, me && me->userId == m.userId);
        _column->addWidget(memberRowGroup(tiles));
    } else {
        _column->addWidget(memberNote(QStringLiteral("Profile2User"), s.noMembersFound()));
    }

    const int seated = vm->seatedCount();
    // The singular text is used only for exactly one seated member; 0 or 2 or more go through
    // teamMemberCount.
    const QString hint = seated == 1 ? s.singleMemberTeam() : s.teamMemberCount(seated);
    // The hint's add action is attached only when the signed-in member may add members; otherwise
    // an empty function is passed.
    _column->addWidget(inviteHint(hint, vm->canAddMember() ? std::function<void()>([this] { _onAddMember(); }) : std::function<void()>()));
    _column->addStretch(1);
}

} // namespace korvel
