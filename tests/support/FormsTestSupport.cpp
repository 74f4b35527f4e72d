#include "FormsTestSupport.h"

#include "AppFiles.h"
#include "BusinessFields.h"
#include "Master.h"
#include "frmCreateProposal.h"

namespace {

// Done as the test program starts, before any test: linked as an object, never dropped.
[[maybe_unused]] const bool formsPrepared = [] {
    InstallProgramNavigation();
    addProgramReset([] {
        ForgetToldRestoreFailures();
        for (int i = 0; i < BusinessFieldCount; ++i)
            businessField(i)->clear();
        frmCreateProposal.NextPaymentSlot = 0;
        frmCreateProposal.StandardClause.clear();
    });
    return true;
}();

} // namespace

bool startProgram() {
    if (!Main())
        return false;
    settle();
    return true;
}
