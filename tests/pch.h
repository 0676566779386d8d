// Precompiled for every test program, on top of the sources' own precompiled headers.
#pragma once
#ifdef __cplusplus
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/gtest_qtry.h"
#endif
