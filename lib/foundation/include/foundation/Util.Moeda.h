#pragma once

// An amount of the fixed-point currency type: four decimal places. The value nearest to `pValor`
// with at most four decimals, a half on the fourth decimal rounded to the even neighbour.
double ArredondaMoeda(double pValor);
