-- A database last written at schema version 9 in the per-cell layout: DC cell 5 has its own
-- statistic table (its legacy block is put in by the test), spectrum cell 7 its own dynamic table
-- with two records.
CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, Route_Format INTEGER,
  OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format) VALUES(1, 9, 3000000, 0);
CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, Type INTEGER,
  Speed_Hz REAL, Speed_Factor REAL, Tacho_Factor REAL, Stopped INTEGER);
INSERT INTO Tbl_Tree VALUES
  (1, 'Plant', 0, 0, 1, 1.7976931348623157e308, 1.0, 1.0, 0),
  (2, 'Motor', 1, 1, 2, 50.0, 1.0, 1.0, 0),
  (3, 'Drive end', 2, 2, 3, 1.7976931348623157e308, 1.0, 1.0, 0);
CREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, DataType INTEGER);
INSERT INTO Tbl_Cell VALUES (5, 'DC', 3, 0, 4), (7, 'Spectrum', 3, 1, 7);
CREATE TABLE Tbl_Cell_Stat_5(ID INTEGER PRIMARY KEY ASC, TimeFrom REAL, TimeTo REAL, Data BLOB, Size INTEGER,
  Count INTEGER, CRC INTEGER, Flags INTEGER);
CREATE TABLE Tbl_Cell_Dyn_7(ID INTEGER PRIMARY KEY ASC, Time REAL, Data BLOB, Size INTEGER, Speed_Hz REAL);
INSERT INTO Tbl_Cell_Dyn_7 VALUES (1, 1000.0, X'0102', 2, 20.0), (2, 2000.0, X'0304', 2, 30.0);
