// The source and target node class ids of one Edit > Transform Nodes entry, carried by value in the
// entry's QAction data so that nothing is owned or freed with the menu.
#pragma once

#include <QtCore/QMetaType>

#include <cstdint>

struct TransformPair {
    int32_t fromClass = 0;
    int32_t toClass = 0;
};

Q_DECLARE_METATYPE(TransformPair)
