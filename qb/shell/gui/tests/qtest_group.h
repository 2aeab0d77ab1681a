// Qt Test classes of one folder built into one program: one compile of the Qt headers and one link
// instead of one per class. Each class still runs in a process of its own:
//   <program> <test source file name> [Qt Test arguments]
// A grouped source ends with TAV_QTEST_GROUP_MAIN(Class) where it would have QTEST_MAIN(Class), or
// names its own main body with TAV_QTEST_GROUP_OWN_MAIN(Class) { ... }.
#pragma once

#include <QtTest/QtTest>

#include <cstring>
#include <map>
#include <string>

namespace qtestgroup {

using Main = int (*)(int argc, char** argv);

// Test source file name (without folder) -> its main.
inline std::map<std::string, Main>& Mains()
{
    static std::map<std::string, Main> mains;
    return mains;
}

struct Registration {
    Registration(const char* file, Main main)
    {
        const char* slash = std::strrchr(file, '/');
        Mains()[slash ? slash + 1 : file] = main;
    }
};

}  // namespace qtestgroup

#define TAV_QTEST_GROUP_OWN_MAIN(TestObject)                                                       \
    static int TestObject##GroupMain(int argc, char** argv);                                      \
    static const qtestgroup::Registration TestObject##GroupRegistration(__FILE__, &TestObject##GroupMain); \
    static int TestObject##GroupMain(int argc, char** argv)

// The body of QTEST_MAIN (Qt 6, Widgets), under a name of the class's own.
#define TAV_QTEST_GROUP_MAIN(TestObject)                                                           \
    TAV_QTEST_GROUP_OWN_MAIN(TestObject)                                                           \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
