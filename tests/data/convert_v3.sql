-- A database last written at schema version 3 in the per-cell layout: DC cell 5 and spectrum
-- cell 7 have no tables of their own yet, and two images still carry older types.
CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, Route_Format INTEGER,
  OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format) VALUES(1, 3, 3000000, 0);
CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, Type INTEGER,
  Speed_Hz REAL, Speed_Factor REAL, Tacho_Factor REAL, Stopped INTEGER);
INSERT INTO Tbl_Tree VALUES
  (1, 'Plant', 0, 0, 1, 1.7976931348623157e308, 1.0, 1.0, 0),
  (2, 'Motor', 1, 1, 2, 50.0, 1.0, 1.0, 0),
  (3, 'Drive end', 2, 2, 3, 1.7976931348623157e308, 1.0, 1.0, 0);
CREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, DataType INTEGER);
INSERT INTO Tbl_Cell VALUES (5, 'DC', 3, 0, 4), (7, 'Spectrum', 3, 1, 7);
CREATE TABLE Tbl_Images(ID INTEGER PRIMARY KEY ASC, Name TEXT, Type INTEGER, SubType INTEGER, Note TEXT);
INSERT INTO Tbl_Images VALUES (1, 'front', 3, 2, 'a'), (2, 'side', 0, 5, 'b');
