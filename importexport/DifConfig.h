#pragma once
// The configuration of the DIF CSV import: a setup section and one section per imported cell.
