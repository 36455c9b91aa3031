// Loading a shared object at run time, finding its functions, and failing
// softly for a library or function that is not there.
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <utility>

using rfidlink::platform::DynamicLibrary;

namespace {

using AnswerFunction = int (*)(void);

TEST(DynamicLibrary, LoadsALibraryAndCallsItsFunction)
{
    // The path comes from a build-time macro, and the loader's own message is printed if the
    // assert fails.
    DynamicLibrary library = DynamicLibrary::Open(RFIDLINK_TEST_MODULE_PATH);
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    const auto answer = library.Symbol<AnswerFunction>("rfidlink_test_module_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    // A failed lookup gives null and leaves the missing name in Error(). The library stays loaded,
    // since the move below still finds its function.
    EXPECT_EQ(library.Symbol<AnswerFunction>("no_such_function"), nullptr);
    EXPECT_NE(library.Error().find("no_such_function"), std::string::npos) << library.Error();
    // Empty and null names are refused with a null result, so callers need no check of their own.
    EXPECT_EQ(library.Symbol<AnswerFunction>(""), nullptr);
    EXPECT_EQ(library.Symbol<AnswerFunction>(nullptr), nullptr);

    // Ownership moves; the moved-from object no longer holds the library.
    DynamicLibrary moved = std::move(library);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Symbol<AnswerFunction>("rfidlink_test_module_answer"), nullptr);
    // This also exercises the conversion to bool. It must hold before the call below, which uses
    // the looked-up pointer unchecked.
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved.Symbol<AnswerFunction>("rfidlink_test_module_answer")(), 42);
    moved.Close();
    EXPECT_FALSE(moved.IsLoaded());
}

TEST(DynamicLibrary, MissingLibraryIsReportedNotFatal)
{
    DynamicLibrary missing = DynamicLibrary::Open("librfidlink-no-such-library.so");
    EXPECT_FALSE(missing.IsLoaded());
    // The error has to name the library that was asked for.
    EXPECT_NE(missing.Error().find("librfidlink-no-such-library.so"), std::string::npos) << missing.Error();
    EXPECT_EQ(missing.Symbol<AnswerFunction>("rfidlink_test_module_answer"), nullptr);

    // An empty name counts as a failed load and still leaves an error text.
    DynamicLibrary unnamed = DynamicLibrary::Open("");
    EXPECT_FALSE(unnamed.IsLoaded());
    EXPECT_FALSE(unnamed.Error().empty());
}

} // namespace
