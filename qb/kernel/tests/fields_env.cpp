// Once-only start-up of the field tables for the kernel tests.
#include "fields_env.h"

#include <gtest/gtest.h>

#include "kernel_test_util.h"

const std::string& FieldsReady() {
    static const std::string output = [] {
        testing::internal::CaptureStderr();
        KernelTable();
        SetCurrentFieldTables(SEInit(FieldClassMap));
        BuildFieldListVariants();
        CTDataInit();
        return testing::internal::GetCapturedStderr();
    }();
    return output;
}
