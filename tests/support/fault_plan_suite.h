#pragma once
// One conformance suite for the fault plans of the platform layers (ole/faultplan.h): each layer
// instantiates it with a FaultPlanLayer that makes its plan and one failable object of its own.

#include "ole/faultplan.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class FaultPlanLayer {
public:
    virtual ~FaultPlanLayer() = default;
    // A new plan of the layer, installed while it lives.
    virtual std::unique_ptr<ole::testing::FaultPlan> NewPlan() = 0;
    // Makes the object (releasing it when made): the call `call`, and `release` when made.
    virtual HRESULT Make() = 0;
    const char* call = "";
    const char* release = "";
};

struct FaultPlanLayerCase {
    const char* name; // the layer's name in the tests' names
    std::function<std::unique_ptr<FaultPlanLayer>()> make;
};

class FaultPlanShape : public ::testing::TestWithParam<FaultPlanLayerCase> {
protected:
    void SetUp() override { layer = GetParam().make(); }
    std::unique_ptr<FaultPlanLayer> layer;
};

inline std::string FaultPlanLayerName(const ::testing::TestParamInfo<FaultPlanLayerCase>& info) {
    return info.param.name;
}

TEST_P(FaultPlanShape, FailsOnlyAtItsTurnAndRecordsEveryCall) {
    auto plan = layer->NewPlan();
    plan->Fail(layer->call, E_OUTOFMEMORY, /*after=*/1, /*times=*/1);
    EXPECT_EQ(layer->Make(), S_OK);
    EXPECT_EQ(layer->Make(), E_OUTOFMEMORY);
    EXPECT_EQ(layer->Make(), S_OK);
    EXPECT_EQ(plan->Count(layer->call), 3);
    EXPECT_EQ(plan->Count(layer->release), 2) << "the failed call made nothing to release";
    EXPECT_EQ(plan->IndexOf(layer->call), 0);
    plan->ClearCalls();
    EXPECT_TRUE(plan->Calls().empty());
}

TEST_P(FaultPlanShape, BareNamesMatchTheMethodOfAnyInterface) {
    auto plan = layer->NewPlan();
    ASSERT_EQ(layer->Make(), S_OK);
    EXPECT_EQ(plan->Count("Release"), plan->Count(layer->release));
    EXPECT_EQ(plan->Count("Release"), 1);
    EXPECT_EQ(plan->Count("Other::Release"), 0) << "a qualified name matches its interface only";
}

TEST_P(FaultPlanShape, APlanMadeInsideAnotherStandsInForItUntilItGoes) {
    auto outer = layer->NewPlan();
    {
        auto inner = layer->NewPlan();
        inner->Fail(layer->call, E_FAIL);
        EXPECT_EQ(layer->Make(), E_FAIL);
        EXPECT_EQ(inner->Count(layer->call), 1);
    }
    EXPECT_EQ(outer->Count(layer->call), 0);
    EXPECT_EQ(layer->Make(), S_OK) << "the inner plan's faults went with it";
    EXPECT_EQ(outer->Count(layer->call), 1);
}

TEST_P(FaultPlanShape, WithoutAPlanNothingFails) {
    layer->NewPlan()->Fail(layer->call, E_FAIL); // gone at once
    EXPECT_EQ(layer->Make(), S_OK);
}
