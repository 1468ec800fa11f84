/*
 * Turns a captured exception into the KvError that error reports show. A KvError passes through
 * unchanged, while allocation and range failures get fixed codes.
 */
#include "core/ErrorTrap.h"

KvError toKvError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const KvError &e) {
        return e;
    } catch (const std::bad_alloc &) {
        return KvError(KvError::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::out_of_range &e) {
        return KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    } catch (const std::exception &e) {
        // Other standard exceptions keep their what() text.
        return KvError(KvError::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return KvError(KvError::InvalidProcedureCall, QStringLiteral("Unknown error"));
    }
}
