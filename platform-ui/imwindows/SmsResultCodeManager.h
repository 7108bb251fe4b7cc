#pragma once
// What an SMS gateway's result code means for the stored message.

/// Kinds of SMS result codes: 0 failed, 1 delivered, 2 still pending
/// (the stored message keeps its state).
class SmsResultCodeManager {
public:
    enum CodeType { CODE_FAILED = 0, CODE_DELIVERED = 1, CODE_PENDING = 2 };
    /// 0: delivered; 1-99: failed; 100 and above (or negative): pending.
    static int GetCodeType(int code);
};
