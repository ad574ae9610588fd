#pragma once

#include "Geometry/CaptureTarget.h"

#include <gtest/gtest.h>

// The kind of CaptureFailure that `f` throws; a test failure when it throws none.
template <typename F> CaptureFailure::Kind failureOf(F &&f)
{
    try {
        f();
    } catch (const CaptureFailure &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no CaptureFailure thrown";
    return CaptureFailure::encodingFailed;
}
