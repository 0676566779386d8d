/*
 * Builds the add-member form: a mobile/email switch, the contact field, an optional full name and
 * an optional device limit, with inline errors and Cancel and Add buttons. The switch goes through
 * _switchTo, which empties the contact field and changes its validator, hint and label. Add, or
 * Enter in the device-limit field, calls _submit, which runs _validate, assembles the request and
 * awaits TeamMembersVm::addMember. refresh redraws the segments, the error texts, the request
 * error and the Add button from this screen's state and the controller's, and runs on every
 * controller change. On success the page is popped and a success toast is shown over the window.
 */
#include "settings/team/add_member_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "settings/team/member_common.h"
#include "settings/team/team_members_vm.h"
#include "subscription/mobile_number.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor errorColour() { return baseTheme().errorColor; }

AppText *fieldLabel(const QString &text)
{
    AppTextOptions o;
    // Field labels use the body-medium style in the secondary text colour.
    o.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(baseTheme().textSecondaryColor);
    return new AppText(text, o);
}

AppText *errorText(const QString &objectName)
{
    // Starts empty and hidden; refresh shows it only when it is given non-empty text. The object
    // name identifies each error text.
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(errorColour());
    auto *t = new AppText(QString(), o);
    t->setObjectName(objectName);
    t->setContentsMargins(6, 0, 6, 0);
    t->hide();
    return t;
}

// One segment of the contact-method switch: raised when current.
class Segment : public MemberTappable {
public:
    Segment(const QString &text, std::function<void()> onTap) : MemberTappable(std::move(onTap))
    {
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 6, 12, 6);
        _label = new AppText(text);
        h->addWidget(_label, 0, Qt::AlignCenter);
        // Starts as not current; refresh sets the real state once both segments exist.
        setCurrent(false);
    }
    void setCurrent(bool current)
    {
        // The state is also exposed as the dynamic property "current". The label switches between
        // primary colour at weight 600 and secondary colour at weight 400.
        _current = current;
        setProperty("current", current);
        AppTextOptions o;
        const BaseTheme b = baseTheme();
        _label->setStyle(appTheme().textStyle(AppTextEnum::labelLarge)
                                     .withColor(current ? b.textPrimaryColor : b.textSecondaryColor)
                                     .withWeight(current ? 600 : 400));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Only the current segment paints: a rounded box inset by 1.5 pixels so its 1-pixel border
        // lies inside the widget.
        if (!_current)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appTheme().dividerColor(), 1));
        p.setBrush(appTheme().dialogBackground());
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    }

private:
    AppText *_label;
    bool _current = false;
};
} // namespace

bool isValidEmailAddress(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$)"));
    if (text.size() > 254 || !re.match(text).hasMatch())
        return false;
    const QString local = text.section(QLatin1Char('@'), 0, 0);
    return local.size() <= 64 && !local.startsWith(QLatin1Char('.')) && !local.endsWith(QLatin1Char('.'))
           && !local.contains(QStringLiteral(".."));
}

QValidator *mobileInputFormatter(QObject *parent)
{
    // Accepts ASCII digits, Extended Arabic-Indic and Arabic-Indic digits, plus '+', space,
    // parentheses and '-', in any order and including the empty text. It only filters typing;
    // MobileNumber::isValid decides whether the number is valid.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9\u06F0-\u06F9\u0660-\u0669+ ()-]*$")), parent);
}

AddMemberScreen::AddMemberScreen(QPointer<TeamMembersVm> vm, QWidget *parent) : QWidget(parent), _vm(vm)
{
    setObjectName(QStringLiteral("addMemberScreen"));
    const S &s = S::current();
    // Opened from the members page: that page's controller. Opened alone: one of its own.
    if (!_vm) {
        _vm = new TeamMembersVm(std::make_shared<TeamRepo>(), this);
        _vm->onInit();
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.addMember();
    outer->addWidget(new CustomAppBar(bar, this));
    QVBoxLayout *column = nullptr;
    outer->addWidget(memberScrollColumn(&column), 1);

    AppTextOptions so;
    so.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    column->addWidget(new AppText(s.addMemberSubtitle(), so));
    column->addSpacing(8);
    column->addWidget(fieldLabel(s.contactMethod()));
    auto *toggle = new QFrame;
    toggle->setObjectName(QStringLiteral("methodToggle"));
    toggle->setAutoFillBackground(true);
    QPalette tp = toggle->palette();
    // The switch's track is grey 100 in a light look and the surface-variant colour otherwise.
    tp.setColor(QPalette::Window, baseTheme().isLight ? baseTheme().greySwatch[100] : baseTheme().surfaceVariantColor);
    toggle->setPalette(tp);
    auto *th = new QHBoxLayout(toggle);
    th->setContentsMargins(3, 3, 3, 3);
    th->setSpacing(0);
    _mobileSegment = new Segment(s.mobileLabel(), [this] { _switchTo(ContactMethod::mobile); });
    _mobileSegment->setObjectName(QStringLiteral("mobileSegment"));
    _emailSegment = new Segment(s.emailLabel(), [this] { _switchTo(ContactMethod::email); });
    _emailSegment->setObjectName(QStringLiteral("emailSegment"));
    th->addWidget(_mobileSegment, 1);
    th->addWidget(_emailSegment, 1);
    column->addWidget(toggle);

    _contactLabel = fieldLabel(s.mobileLabel());
    column->addWidget(_contactLabel);
    // The mobile filter is created once and parented to the screen, so _switchTo can set it again
    // after email mode took it off.
    _mobileFilter = mobileInputFormatter(this);
    AppTextFieldOptions co;
    co.hintText = s.mobileHint();
    co.keyboardType = Qt::ImhDialableCharactersOnly;
    co.showCounter = false;
    _contact = new AppTextField(co);
    _contact->setObjectName(QStringLiteral("contactField"));
    _contact->lineEdit()->setValidator(_mobileFilter);
    column->addWidget(_contact);
    _contactErrorText = errorText(QStringLiteral("contactError"));
    column->addWidget(_contactErrorText);

    column->addWidget(fieldLabel(s.fullNameOptional()));
    AppTextFieldOptions no;
    no.hintText = s.fullNameHint();
    no.showCounter = false;
    _fullName = new AppTextField(no);
    _fullName->setObjectName(QStringLiteral("fullNameField"));
    column->addWidget(_fullName);

    column->addWidget(fieldLabel(s.deviceLimitOptional()));
    AppTextFieldOptions lo;
    lo.hintText = s.deviceLimitHint();
    lo.keyboardType = Qt::ImhDigitsOnly;
    lo.showCounter = false;
    _deviceLimit = new AppTextField(lo);
    _deviceLimit->setObjectName(QStringLiteral("deviceLimitField"));
    // The device limit accepts only ASCII digits; the empty text is allowed because the field is
    // optional.
    _deviceLimit->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), this));
    column->addWidget(_deviceLimit);
    _limitErrorText = errorText(QStringLiteral("limitError"));
    column->addWidget(_limitErrorText);
    _requestError = errorText(QStringLiteral("requestError"));
    column->addWidget(_requestError);
    column->addStretch(1);

    // Enter moves on; Enter in the last field submits.
    connect(_contact->lineEdit(), &QLineEdit::returnPressed, this, [this] { _fullName->lineEdit()->setFocus(); });
    connect(_fullName->lineEdit(), &QLineEdit::returnPressed, this, [this] { _deviceLimit->lineEdit()->setFocus(); });
    connect(_deviceLimit->lineEdit(), &QLineEdit::returnPressed, this, [this] { _submit(); });

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("addMemberButtons"));
    auto *bh = new QHBoxLayout(buttons);
    bh->setContentsMargins(24, 8, 24, 16);
    bh->setSpacing(12);
    auto *cancel = AppButton::outlined([] {
        // Cancel pops the root navigator's top page, if there is a root navigator.
        if (auto *nav = AppNavigator::root())
            nav->pop();
    }, s.cancel());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    _addButton = AppButton::filled([this] { _submit(); }, s.addMember());
    _addButton->setObjectName(QStringLiteral("addMemberButton"));
    bh->addWidget(cancel, 1);
    bh->addWidget(_addButton, 1);
    outer->addWidget(buttons);

    // refresh runs on every controller change, which is how the request error and the adding state
    // reach the form.
    connect(_vm, &TeamMembersVm::changed, this, &AddMemberScreen::refresh);
    refresh();
}

AddMemberScreen::~AddMemberScreen() = default;

TeamMembersVm *AddMemberScreen::controller() const { return _vm.data(); }

QWidget *AddMemberScreen::buildPage(QPointer<TeamMembersVm> vm) { return new AppScaffold(new AddMemberScreen(vm)); }

void AddMemberScreen::_switchTo(ContactMethod method)
{
    // Choosing the current method again does nothing, so the typed text is kept.
    if (method == _method)
        return;
    const S &s = S::current();
    _method = method;
    // A real switch empties the contact field and clears only the contact error; a device-limit
    // error stays.
    _contact->setText(QString());
    _contactError.reset();
    const bool mobile = method == ContactMethod::mobile;
    // Email mode sets no validator, so any text can be typed and _validate decides.
    _contact->lineEdit()->setValidator(mobile ? _mobileFilter : nullptr);
    _contact->lineEdit()->setPlaceholderText(mobile ? s.mobileHint() : s.emailHint());
    _contact->lineEdit()->setInputMethodHints(mobile ? Qt::ImhDialableCharactersOnly : Qt::ImhEmailCharactersOnly);
    _contactLabel->setText(mobile ? s.mobileLabel() : s.emailLabel());
    refresh();
}

bool AddMemberScreen::_validate()
{
    const S &s = S::current();
    const QString contact = _contact->text().trimmed();
    const QString limit = _deviceLimit->text().trimmed();
    // Checks trimmed text. An empty contact is reported as required; otherwise it is checked by
    // the rules of the current method.
    if (contact.isEmpty())
        _contactError = s.mobileOrEmailRequired();
    else if (_method == ContactMethod::email && !isValidEmailAddress(contact))
        _contactError = s.invalidEmail();
    else if (_method == ContactMethod::mobile && !MobileNumber::isValid(contact))
        _contactError = s.invalidMobile();
    else
        _contactError.reset();
    // An empty limit is allowed; otherwise it must parse as an int of at least 1. E.g. "0" sets
    // invalidDeviceLimit, "" clears the error, and a digit string too long for int fails toInt and
    // also sets it.
    bool ok = false;
    const int n = limit.toInt(&ok);
    if (!limit.isEmpty() && (!ok || n < 1))
        _limitError = s.invalidDeviceLimit();
    else
        _limitError.reset();
    // Both errors are shown in one pass; the result is true only when neither is set.
    refresh();
    return !_contactError && !_limitError;
}

QCoro::Task<void> AddMemberScreen::_submit()
{
    if (!_validate())
        co_return;
    // The coroutine may resume after the screen is gone, so self is checked after the await before
    // any member is used again.
    QPointer<AddMemberScreen> self(this);
    const QString contact = _contact->text().trimmed();
    const QString fullname = _fullName->text().trimmed();
    const QString limit = _deviceLimit->text().trimmed();
    // Only the field of the chosen method is sent and the other stays empty; the mobile is sent in
    // the form MobileNumber::normalize gives it.
    const std::optional<QString> mobile =
        _method == ContactMethod::mobile ? MobileNumber::normalize(contact) : std::optional<QString>();
    const std::optional<QString> email = _method == ContactMethod::email ? std::optional<QString>(contact) : std::nullopt;
    const std::optional<QString> name = fullname.isEmpty() ? std::nullopt : std::optional<QString>(fullname);
    // The limit already passed _validate here, so toInt reads a positive number.
    const std::optional<int> deviceLimit = limit.isEmpty() ? std::nullopt : std::optional<int>(limit.toInt());
    QPointer<TeamMembersVm> vm = _vm;
    if (!vm)
        co_return;
    const bool ok = co_await vm->addMember(deviceLimit, email, name, mobile);
    // On a failed add the screen stays open with its input.
    if (!self || !ok)
        co_return;
    // The window is read before popping, so the toast is placed on the window rather than on the
    // page being popped.
    QWidget *root = window();
    if (auto *nav = AppNavigator::root())
        nav->pop();
    KorvelToast::showSuccessToast(root, S::current().memberAdded());
}

void AddMemberScreen::refresh()
{
    static_cast<Segment *>(_mobileSegment)->setCurrent(_method == ContactMethod::mobile);
    static_cast<Segment *>(_emailSegment)->setCurrent(_method == ContactMethod::email);
    // An error text is shown only when it holds non-empty text.
    const auto show = [](AppText *t, const std::optional<QString> &text) {
        t->setText(text.value_or(QString()));
        t->setVisible(text.has_value() && !text->isEmpty());
    };
    show(_contactErrorText, _contactError);
    show(_limitErrorText, _limitError);
    // Without a controller, the request error and the Add button keep their last state.
    if (!_vm)
        return;
    show(_requestError, _vm->error().isEmpty() ? std::nullopt : std::optional<QString>(_vm->error()));
    // Add is disabled while the controller reports an add in progress.
    _addButton->setEnabled(!_vm->isAdding());
}

} // namespace korvel
