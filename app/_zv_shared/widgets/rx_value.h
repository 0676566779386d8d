#pragma once
// An observable holder: screen controllers keep each observable field (an ApiStatus, a list, a
// flag) in one, and views follow it through changed(). A new value that equals the held one does
// not notify, except on the first assignment.
#include <QObject>
#include <utility>

namespace korvel {

class RxNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <typename T>
class RxValue : public RxNotifier {
public:
    explicit RxValue(T initial = T(), QObject *parent = nullptr) : RxNotifier(parent), _value(std::move(initial)) {}

    const T &value() const { return _value; }
    void set(T value)
    {
        if (_assigned && value == _value)
            return;
        _assigned = true;
        _value = std::move(value);
        emit changed();
    }
    RxValue &operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

private:
    T _value;
    bool _assigned = false;
};

} // namespace korvel
