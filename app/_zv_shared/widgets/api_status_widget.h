#pragma once
// Views over an observable ApiStatus. ApiStatusWidget draws a view per state: nothing while idle,
// a spinner while loading, the builder's view on success and a Retry button on failure that runs
// the retry action it was given. ApiStatusListener runs callbacks on success or failure around an
// unchanged child. RxListener calls back on every later change of any observable value.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "_zv_shared/widgets/rx_value.h"
#include "shared/api_status.h"

namespace korvel {

class AppButton;

class ApiStatusViewBase : public QWidget {
    Q_OBJECT
public:
    enum class Shown { nothing, spinner, result, retry };
    Shown shown() const { return _shown; }
    QWidget *current() const { return _current; }
    // The Retry button while a failure shows, else none.
    AppButton *retryButton() const { return _retry; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit ApiStatusViewBase(std::function<void()> onRetry, QWidget *parent);
    void showNothing();
    void showSpinner();
    void showResult(QWidget *view);
    void showRetry();

private:
    void replace(QWidget *w, Shown shown);
    std::function<void()> _onRetry;
    QPointer<QWidget> _current;
    AppButton *_retry = nullptr;
    Shown _shown = Shown::nothing;
};

template <typename T>
class ApiStatusWidget : public ApiStatusViewBase {
public:
    using Builder = std::function<QWidget *(const T &result)>;
    ApiStatusWidget(RxValue<ApiStatus<T>> &status, Builder builder, std::function<void()> onRetry = {},
                    QWidget *parent = nullptr)
        : ApiStatusViewBase(std::move(onRetry), parent), _status(&status), _builder(std::move(builder))
    {
        QObject::connect(&status, &RxNotifier::changed, this, [this] { render(); });
        render();
    }

private:
    void render()
    {
        if (!_status)
            return;
        const ApiStatus<T> &s = _status->value();
        if (s.isIdle())
            showNothing();
        else if (s.isLoading())
            showSpinner();
        else if (s.isSuccess())
            showResult(_builder ? _builder(*s.valueOrNull()) : nullptr);
        else
            showRetry();
    }
    QPointer<RxValue<ApiStatus<T>>> _status;
    Builder _builder;
};

template <typename T>
class RxListener : public QWidget {
public:
    RxListener(RxValue<T> &rx, std::function<void(const T &)> onChanged, QWidget *child, QWidget *parent = nullptr)
        : QWidget(parent), _onChanged(std::move(onChanged))
    {
        setLayoutFor(child);
        // Only later changes call back; the value held now does not.
        _subscription = QObject::connect(&rx, &RxNotifier::changed, this, [this, r = &rx] {
            if (_onChanged)
                _onChanged(r->value());
        });
    }
    ~RxListener() override { QObject::disconnect(_subscription); }

private:
    void setLayoutFor(QWidget *child);
    std::function<void(const T &)> _onChanged;
    QMetaObject::Connection _subscription;
};

void placeSoleChild(QWidget *host, QWidget *child);

template <typename T>
void RxListener<T>::setLayoutFor(QWidget *child)
{
    placeSoleChild(this, child);
}

template <typename T>
class ApiStatusListener : public RxListener<ApiStatus<T>> {
public:
    ApiStatusListener(RxValue<ApiStatus<T>> &status, QWidget *child, std::function<void(const T &)> onSuccess,
                      std::function<void(const FailureModel *)> onFailure = {}, QWidget *parent = nullptr)
        : RxListener<ApiStatus<T>>(
              status,
              [onSuccess, onFailure](const ApiStatus<T> &s) {
                  if (s.isSuccess()) {
                      if (onSuccess)
                          onSuccess(*s.valueOrNull());
                  } else if (s.isFailure()) {
                      if (onFailure)
                          onFailure(s.message());
                  }
              },
              child, parent)
    {
    }
};

} // namespace korvel
