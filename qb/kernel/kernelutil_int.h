// Small helpers the kernel's sources share: views of a model object held as void* (the record kinds
// the list walks step through), text comparison within the record limit, and translated texts.
#pragma once

#include <QtCore/QCoreApplication>

#include <cstring>
#include <string>

#include "console/graphmode.h"
#include "kernel/ls.h"
#include "kernel/records.h"

inline Link* Lk(void* o) { return static_cast<Link*>(o); }
inline Element* El(void* o) { return static_cast<Element*>(o); }
inline LoadSave* Hdr(void* o) { return static_cast<LoadSave*>(o); }
// The list slot at p, and the object after o in its list.
inline LoadSave** Slot(void* p) { return reinterpret_cast<LoadSave**>(p); }
inline LoadSave* NextOf(void* o) { return reinterpret_cast<Link*>(o)->next; }
// The node a bucket belongs to.
inline Node* OwnerNode(const void* bucket) {
    return reinterpret_cast<Node*>(static_cast<const Bucket*>(bucket)->owner);
}

// Equal texts within the record's string limit; a null text equals nothing.
inline bool SameText(const char* a, const char* b) {
    return a && b && std::strncmp(a, b, static_cast<size_t>(MaxStringLength)) == 0;
}

// A message text in the user's language, as UTF-8.
inline std::string Translated(const char* text) {
    return QCoreApplication::translate("QObject", text).toUtf8().toStdString();
}
