#pragma once

// Completion of partly typed dates and times.
class TFuncoesDatas {
 public:
};
