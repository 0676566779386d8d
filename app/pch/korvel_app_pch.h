// Precompiled for every source of the app module: the engine's heavy headers and the widgets.
#pragma once
#ifdef __cplusplus
#include "pch/korvel_core_pch.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#endif
