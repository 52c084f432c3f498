-- A database last written at schema version 16: channel sensors with angles 400 and 90, a
-- machine whose tacho factor is still one double, a sensor limit still -1, and a DC cell under
-- a measuring point with gear ratio 0.5 whose values the test puts in as legacy blocks.
CREATE TABLE Tbl_Info(ID INTEGER PRIMARY KEY ASC, Version INTEGER, Orvex_Version INTEGER, Route_Format INTEGER,
  OnlineLock TEXT, XmlInfo TEXT);
INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format) VALUES(1, 16, 3000000, 1);
CREATE TABLE Tbl_Tree(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, Type INTEGER,
  Speed_Hz REAL, Speed_Factor REAL, Tacho_Factor REAL, Stopped INTEGER, XmlParams TEXT);
INSERT INTO Tbl_Tree VALUES
  (1, 'Plant', 0, 0, 1, 1.7976931348623157e308, 1.0, 1.0, 0, ''),
  (2, 'Pump', 1, 1, 2, 20.0, 1.0, 2.0, 0, '<XmlTreeParams><TachoHere>1</TachoHere></XmlTreeParams>'),
  (3, 'Gear', 2, 2, 3, 1.7976931348623157e308, 0.5, 1.0, 0, '');
CREATE TABLE Tbl_Tree_Sensors(ID INTEGER PRIMARY KEY ASC, TreePos INTEGER, TreeId INTEGER, Channel INTEGER,
  SensorId INTEGER, Type INTEGER, K REAL, Q REAL, Pos TEXT, Angle REAL);
INSERT INTO Tbl_Tree_Sensors VALUES
  (1, 1, 3, 0, -1, 0, 100.0, -1.0, 'radial', 400.0),
  (2, 2, 3, 1, -1, 0, 100.0, 7.0, 'axial', 90.0),
  (3, 3, 3, 2, -1, 0, 100.0, 7.0, 'axial', 90.0),
  (4, 4, 3, 0, -1, 0, 100.0, 7.0, 'axial', 90.0),
  (5, 5, 3, 1, -1, 0, 100.0, 7.0, 'axial', 90.0),
  (6, 6, 3, 2, -1, 0, 100.0, 7.0, 'axial', 90.0);
CREATE TABLE Tbl_Cell(ID INTEGER PRIMARY KEY ASC, Name TEXT, Parent INTEGER, SortId INTEGER, DataType INTEGER);
INSERT INTO Tbl_Cell VALUES (10, 'DC', 3, 0, 4);
CREATE TABLE Tbl_Cell_Stats(ID INTEGER PRIMARY KEY ASC, CellId INTEGER, TimeFrom REAL, TimeTo REAL, Data BLOB,
  Size INTEGER, Count INTEGER, CRC INTEGER, Flags INTEGER);
