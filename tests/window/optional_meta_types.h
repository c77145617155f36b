// Optional values as columns of QtTest's data tables, declared once for the
// suites that share a program.
#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)
