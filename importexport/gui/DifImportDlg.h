#pragma once
// The dialog of the DIF CSV import: the configuration file and the folder of the CSV files.
