// Client binding of the IM server's web service, read by soapcpp2 at build
// time (see CMakeLists.txt). The @...@ values are filled in by CMake from the
// deployment defaults; the namespace table actually used is built at run time
// from the [webservice] settings (WebserviceFactory).
//
// Conventions that make the generator write what the service expects:
// - simple values are leading-underscore typedefs, so that under -t only
//   records, maps and arrays carry xsi:type;
// - parameters are _in0, _in1 ... and results _<op>Return (the leading
//   underscore lets a result element of any name be read); int and bool
//   results keep their XML types, so that a reply of another xsi:type is
//   refused, whereas the type of a string result is not looked at;
// - a second form of an operation is ns1__<op>_ (same request element, its
//   response element "<op>-Response").

//gsoap ns2 schema namespace: @TALVIX_WS_NS2@
//gsoap ns3 schema namespace: http://xml.apache.org/xml-soap
//gsoap ns1 schema namespace: @TALVIX_WS_NS1@

//gsoap ns1 service name: TalvixWebserviceSoapBinding
//gsoap ns1 service style: rpc
//gsoap ns1 service encoding: encoded
//gsoap ns1 service namespace: @TALVIX_WS_NS1@
//gsoap ns1 service location: @TALVIX_WS_ENDPOINT@

#import "stl.h"

typedef int _xsd__int_;
typedef bool _xsd__boolean_;
typedef std::wstring _xsd__string_;

// ---- any type and the simple-type wrappers (map keys and values) ----------

class xsd__anyType {
 public:
  _XML __item;         // content no field takes (the whole content here)
  struct soap *soap;   // owning context; null for a plain constructor
};

class xsd__string : public xsd__anyType {
 public:
  std::wstring __item;
};

class xsd__int : public xsd__anyType {
 public:
  int __item;
};

class xsd__boolean : public xsd__anyType {
 public:
  bool __item;
};

// ---- records ----------------------------------------------------------------

class ns2__TalvixUser : public xsd__anyType {
 public:
  _xsd__int_ age;
  _xsd__string_ *deptid;
  _xsd__string_ *email;
  _xsd__int_ gender;
  _xsd__string_ *mobile;
  _xsd__string_ *name;
  _xsd__string_ *password;
  _xsd__string_ *phone;
  _xsd__string_ *sortid;
  _xsd__string_ *targetDomain;
  _xsd__string_ *type;
  _xsd__string_ *username;
  _xsd__string_ *voipphone;
  _xsd__string_ *voipphonePass;
};

class ns2__TalvixMessage : public xsd__anyType {
 public:
  _xsd__string_ *bindGroupIds;
  _xsd__string_ *bindGroupNames;
  _xsd__string_ *deptIds;
  _xsd__string_ *deptNames;
  _xsd__string_ *msgContent;
  _xsd__string_ *msgResource;
  _xsd__string_ *msgScope;
  _xsd__string_ *msgType;
  _xsd__string_ *msgUrl;
  _xsd__string_ *sender;
  _xsd__int_ statue;
  _xsd__string_ *userIds;
  _xsd__string_ *userNames;
};

class ns2__TalvixBindGroup : public xsd__anyType {
 public:
  _xsd__string_ *description;
  _xsd__string_ *groupid;
  _xsd__string_ *name;
  _xsd__string_ *parent;
  _xsd__string_ *targetDomain;
  _xsd__int_ usercount;
};

class ns2__TalvixSMS : public xsd__anyType {
 public:
  _xsd__string_ *content;
  _xsd__string_ *receiver;
  _xsd__string_ *receiverDept;
  _xsd__string_ *receiverNumber;
  _xsd__string_ *sender;
};

class ns2__TalvixDept : public xsd__anyType {
 public:
  _xsd__string_ *deptid;
  _xsd__string_ *info;
  _xsd__string_ *name;
  _xsd__string_ *pdeptid;
  _xsd__string_ *sortId;
  _xsd__string_ *targetDomain;
  _xsd__string_ *type;
};

class ns2__TalvixUserState : public xsd__anyType {
 public:
  _xsd__string_ *state;
  _xsd__string_ *value;
};

class ns2__TALUserStateExt : public xsd__anyType {
 public:
  _xsd__string_ *state;
  _xsd__string_ *username;
  _xsd__string_ *value;
};

// ---- SOAP-encoded arrays ------------------------------------------------------
// The generator writes no xsi:type on arrays; the attribute member does, and
// our constructors (WebserviceArrayConstructors.h) set it to "SOAP-ENC:Array". String
// entries are plain std::wstring: with the element typedef the generator
// would write a list without its SOAP-ENC:arrayType.

class ArrayOfTalvixUser : public xsd__anyType {
 public:
  ns2__TalvixUser **__ptr;
  int __size;
  @char *xsi__type;
  ArrayOfTalvixUser();
};

class ArrayOfTalvixDept : public xsd__anyType {
 public:
  ns2__TalvixDept **__ptr;
  int __size;
  @char *xsi__type;
  ArrayOfTalvixDept();
};

class ArrayOf_USCOREtns1_USCORETalvixBindGroup : public xsd__anyType {
 public:
  ns2__TalvixBindGroup **__ptr;
  int __size;
  @char *xsi__type;
  ArrayOf_USCOREtns1_USCORETalvixBindGroup();
};

class ArrayOf_USCOREtns1_USCORETalvixMessage : public xsd__anyType {
 public:
  ns2__TalvixMessage **__ptr;
  int __size;
  @char *xsi__type;
  ArrayOf_USCOREtns1_USCORETalvixMessage();
};

class ArrayOf_USCOREtns1_USCORETALUserStateExt : public xsd__anyType {
 public:
  ns2__TALUserStateExt **__ptr;
  int __size;
  @char *xsi__type;
  ArrayOf_USCOREtns1_USCORETALUserStateExt();
};

class ArrayOf_USCORExsd_USCOREstring : public xsd__anyType {
 public:
  std::wstring *__ptr;
  int __size;
  @char *xsi__type;
  ArrayOf_USCORExsd_USCOREstring();
};

// ---- the map ----------------------------------------------------------------

class ns3__mapItem : public xsd__anyType {
 public:
  xsd__anyType *key;
  xsd__anyType *value;
};

class ns3__Map : public xsd__anyType {
 public:
  int __sizeitem;
  ns3__mapItem **item;
};

// ---- operations, in the order of the proxy's methods ---------------------------

//gsoap ns1 service method-action: add ""
//gsoap ns1 service method-action: getName ""
//gsoap ns1 service method-action: checkPermission ""
//gsoap ns1 service method-action: print ""
//gsoap ns1 service method-action: getUser ""
//gsoap ns1 service method-action: sendMessage ""
//gsoap ns1 service method-action: sendMessage_ ""
//gsoap ns1 service method-action: deleteUser ""
//gsoap ns1 service method-action: getUserList ""
//gsoap ns1 service method-action: decryptPassword ""
//gsoap ns1 service method-action: updateUser ""
//gsoap ns1 service method-action: updateUserPassword ""
//gsoap ns1 service method-action: addUser ""
//gsoap ns1 service method-action: deleteBindGroup ""
//gsoap ns1 service method-action: getBindGroups ""
//gsoap ns1 service method-action: updateBindGroup ""
//gsoap ns1 service method-action: addBindGroup ""
//gsoap ns1 service method-action: syncUser ""
//gsoap ns1 service method-action: importXMLData ""
//gsoap ns1 service method-action: authUser ""
//gsoap ns1 service method-action: getClientIP ""
//gsoap ns1 service method-action: check_USCOREIP ""
//gsoap ns1 service method-action: BroadcastMsg ""
//gsoap ns1 service method-action: sendSms ""
//gsoap ns1 service method-action: sendSms_ ""
//gsoap ns1 service method-action: updateUserPasswordStrict ""
//gsoap ns1 service method-action: getDepartInfo ""
//gsoap ns1 service method-action: addDept ""
//gsoap ns1 service method-action: updateDept ""
//gsoap ns1 service method-action: deleteDept ""
//gsoap ns1 service method-action: getUserState ""
//gsoap ns1 service method-action: getDeptList ""
//gsoap ns1 service method-action: sendMsg ""
//gsoap ns1 service method-action: getBindGroupInfo ""
//gsoap ns1 service method-action: getUserBindGroups ""
//gsoap ns1 service method-action: addUserToBindGroup ""
//gsoap ns1 service method-action: updataUserfromBindGroup ""
//gsoap ns1 service method-action: deleteUsersFromBindGroup ""
//gsoap ns1 service method-action: deleteAllUsersFromBindGroup ""
//gsoap ns1 service method-action: broadcastMessageAll ""
//gsoap ns1 service method-action: broadcastMessage ""
//gsoap ns1 service method-action: sendMessages ""
//gsoap ns1 service method-action: broadcastWebApp ""
//gsoap ns1 service method-action: sendPluginPacket ""
//gsoap ns1 service method-action: validateUserPwd ""
//gsoap ns1 service method-action: getUsersByBindGoup ""
//gsoap ns1 service method-action: getEmails ""
//gsoap ns1 service method-action: authSession ""
//gsoap ns1 service method-action: authUserSession ""
//gsoap ns1 service method-action: searchDeptByName ""
//gsoap ns1 service method-action: getAllOnlineCount ""
//gsoap ns1 service method-action: selectExtern ""
//gsoap ns1 service method-action: selectExternOutBound ""
//gsoap ns1 service method-action: selectExternOutBound_ ""
//gsoap ns1 service method-action: editExternOutBound ""
//gsoap ns1 service method-action: editExternOutBound_ ""
//gsoap ns1 service method-action: deleteExtern ""
//gsoap ns1 service method-action: deleteAllOrg ""
//gsoap ns1 service method-action: refreshOrg ""
//gsoap ns1 service method-action: getUserEncryptMap ""
//gsoap ns1 service method-action: deleteDepartUser ""
//gsoap ns1 service method-action: addDepartUser ""
//gsoap ns1 service method-action: getBindGroupUserNames ""
//gsoap ns1 service method-action: getUserListDesc ""
//gsoap ns1 service method-action: getOnLineUsers ""
//gsoap ns1 service method-action: getUserStateByDept ""
//gsoap ns1 service method-action: getUserStateByUserIds ""
//gsoap ns1 service method-action: setUserDomain ""
//gsoap ns1 service method-action: setGroupDomain ""
//gsoap ns1 service method-action: createGroupDomain ""
//gsoap ns1 service method-action: setGroupProperty ""
//gsoap ns1 service method-action: getExtenType ""
//gsoap ns1 service method-action: getAllOnlineUsers ""
//gsoap ns1 service method-action: getMenuXML ""
//gsoap ns1 service method-action: controlPermission ""
//gsoap ns1 service method-action: requestXMLData ""
//gsoap ns1 service method-action: getSessionKey ""
//gsoap ns1 service method-action: syncAll ""

int ns1__add(_xsd__int_ _in0, _xsd__int_ _in1, int &_addReturn);
int ns1__getName(_xsd__string_ _in0, _xsd__string_ &_getNameReturn);
int ns1__checkPermission(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__int_ _in3, int &_checkPermissionReturn);
int ns1__print(struct ns1__printResponse { } &);
int ns1__getUser(_xsd__string_ _in0, struct ns1__getUserResponse { ns2__TalvixUser *_getUserReturn; } &);
int ns1__sendMessage(ns2__TalvixMessage *_in0, int &_sendMessageReturn);
int ns1__sendMessage_(ns2__TalvixMessage *_in0, ArrayOf_USCORExsd_USCOREstring *_in1, int &_sendMessageReturn);
int ns1__deleteUser(_xsd__string_ _in0, int &_deleteUserReturn);
int ns1__getUserList(_xsd__string_ _in0, struct ns1__getUserListResponse { ArrayOfTalvixUser *_getUserListReturn; } &);
int ns1__decryptPassword(_xsd__string_ _in0, _xsd__string_ &_decryptPasswordReturn);
int ns1__updateUser(ns2__TalvixUser *_in0, int &_updateUserReturn);
int ns1__updateUserPassword(_xsd__string_ _in0, _xsd__string_ _in1, int &_updateUserPasswordReturn);
int ns1__addUser(ns2__TalvixUser *_in0, int &_addUserReturn);
int ns1__deleteBindGroup(_xsd__string_ _in0, int &_deleteBindGroupReturn);
int ns1__getBindGroups(_xsd__string_ _in0, struct ns1__getBindGroupsResponse { ArrayOf_USCOREtns1_USCORETalvixBindGroup *_getBindGroupsReturn; } &);
int ns1__updateBindGroup(ns2__TalvixBindGroup *_in0, int &_updateBindGroupReturn);
int ns1__addBindGroup(ns2__TalvixBindGroup *_in0, int &_addBindGroupReturn);
int ns1__syncUser(_xsd__string_ _in0, int &_syncUserReturn);
int ns1__importXMLData(_xsd__string_ _in0, _xsd__string_ &_importXMLDataReturn);
int ns1__authUser(_xsd__string_ _in0, _xsd__string_ _in1, int &_authUserReturn);
int ns1__getClientIP(_xsd__string_ &_getClientIPReturn);
int ns1__check_USCOREIP(_xsd__string_ _in0, bool &_check_USCOREIPReturn);
int ns1__BroadcastMsg(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, bool &_BroadcastMsgReturn);
int ns1__sendSms(ns2__TalvixSMS *_in0, _xsd__string_ &_sendSmsReturn);
int ns1__sendSms_(ns2__TalvixSMS *_in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__string_ &_sendSmsReturn);
int ns1__updateUserPasswordStrict(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, int &_updateUserPasswordStrictReturn);
int ns1__getDepartInfo(_xsd__string_ _in0, struct ns1__getDepartInfoResponse { ns2__TalvixDept *_getDepartInfoReturn; } &);
int ns1__addDept(ns2__TalvixDept *_in0, int &_addDeptReturn);
int ns1__updateDept(ns2__TalvixDept *_in0, int &_updateDeptReturn);
int ns1__deleteDept(_xsd__string_ _in0, _xsd__string_ _in1, int &_deleteDeptReturn);
int ns1__getUserState(_xsd__string_ _in0, struct ns1__getUserStateResponse { ns2__TalvixUserState *_getUserStateReturn; } &);
int ns1__getDeptList(_xsd__string_ _in0, struct ns1__getDeptListResponse { ArrayOfTalvixDept *_getDeptListReturn; } &);
int ns1__sendMsg(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, struct ns1__sendMsgResponse { } &);
int ns1__getBindGroupInfo(_xsd__string_ _in0, struct ns1__getBindGroupInfoResponse { ns2__TalvixBindGroup *_getBindGroupInfoReturn; } &);
int ns1__getUserBindGroups(_xsd__string_ _in0, struct ns1__getUserBindGroupsResponse { ArrayOf_USCORExsd_USCOREstring *_getUserBindGroupsReturn; } &);
int ns1__addUserToBindGroup(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__boolean_ _in2, int &_addUserToBindGroupReturn);
int ns1__updataUserfromBindGroup(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__boolean_ _in2, int &_updataUserfromBindGroupReturn);
int ns1__deleteUsersFromBindGroup(_xsd__string_ _in0, _xsd__string_ _in1, int &_deleteUsersFromBindGroupReturn);
int ns1__deleteAllUsersFromBindGroup(_xsd__string_ _in0, int &_deleteAllUsersFromBindGroupReturn);
int ns1__broadcastMessageAll(_xsd__string_ _in0, _xsd__int_ _in1, struct ns1__broadcastMessageAllResponse { } &);
int ns1__broadcastMessage(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__string_ _in3, _xsd__int_ _in4, struct ns1__broadcastMessageResponse { } &);
int ns1__sendMessages(ArrayOf_USCOREtns1_USCORETalvixMessage *_in0, int &_sendMessagesReturn);
int ns1__broadcastWebApp(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__int_ _in3, _xsd__int_ _in4, _xsd__string_ _in5, struct ns1__broadcastWebAppResponse { } &);
int ns1__sendPluginPacket(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, struct ns1__sendPluginPacketResponse { } &);
int ns1__validateUserPwd(_xsd__string_ _in0, _xsd__string_ _in1, bool &_validateUserPwdReturn);
int ns1__getUsersByBindGoup(_xsd__string_ _in0, struct ns1__getUsersByBindGoupResponse { ArrayOfTalvixUser *_getUsersByBindGoupReturn; } &);
int ns1__getEmails(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__string_ &_getEmailsReturn);
int ns1__authSession(_xsd__string_ _in0, int &_authSessionReturn);
int ns1__authUserSession(_xsd__string_ _in0, _xsd__string_ _in1, int &_authUserSessionReturn);
int ns1__searchDeptByName(_xsd__string_ _in0, struct ns1__searchDeptByNameResponse { ArrayOfTalvixDept *_searchDeptByNameReturn; } &);
int ns1__getAllOnlineCount(int &_getAllOnlineCountReturn);
int ns1__selectExtern(_xsd__string_ _in0, _xsd__string_ &_selectExternReturn);
int ns1__selectExternOutBound(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ &_selectExternOutBoundReturn);
int ns1__selectExternOutBound_(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__string_ &_selectExternOutBoundReturn);
int ns1__editExternOutBound(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ &_editExternOutBoundReturn);
int ns1__editExternOutBound_(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, _xsd__string_ &_editExternOutBoundReturn);
int ns1__deleteExtern(_xsd__string_ _in0, struct ns1__deleteExternResponse { } &);
int ns1__deleteAllOrg(struct ns1__deleteAllOrgResponse { } &);
int ns1__refreshOrg(struct ns1__refreshOrgResponse { } &);
int ns1__getUserEncryptMap(_xsd__string_ _in0, _xsd__string_ _in1, struct ns1__getUserEncryptMapResponse { ns3__Map *_getUserEncryptMapReturn; } &);
int ns1__deleteDepartUser(_xsd__string_ _in0, ArrayOf_USCORExsd_USCOREstring *_in1, struct ns1__deleteDepartUserResponse { } &);
int ns1__addDepartUser(_xsd__string_ _in0, ArrayOf_USCORExsd_USCOREstring *_in1, struct ns1__addDepartUserResponse { } &);
int ns1__getBindGroupUserNames(_xsd__string_ _in0, struct ns1__getBindGroupUserNamesResponse { ArrayOf_USCORExsd_USCOREstring *_getBindGroupUserNamesReturn; } &);
int ns1__getUserListDesc(_xsd__string_ _in0, struct ns1__getUserListDescResponse { ArrayOfTalvixUser *_getUserListDescReturn; } &);
int ns1__getOnLineUsers(_xsd__string_ _in0, _xsd__string_ &_getOnLineUsersReturn);
int ns1__getUserStateByDept(_xsd__string_ _in0, _xsd__boolean_ _in1, struct ns1__getUserStateByDeptResponse { ArrayOf_USCOREtns1_USCORETALUserStateExt *_getUserStateByDeptReturn; } &);
int ns1__getUserStateByUserIds(_xsd__string_ _in0, struct ns1__getUserStateByUserIdsResponse { ArrayOf_USCOREtns1_USCORETALUserStateExt *_getUserStateByUserIdsReturn; } &);
int ns1__setUserDomain(_xsd__string_ _in0, _xsd__string_ _in1, int &_setUserDomainReturn);
int ns1__setGroupDomain(_xsd__string_ _in0, _xsd__string_ _in1, int &_setGroupDomainReturn);
int ns1__createGroupDomain(_xsd__string_ _in0, _xsd__string_ _in1, int &_createGroupDomainReturn);
int ns1__setGroupProperty(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__string_ _in2, int &_setGroupPropertyReturn);
int ns1__getExtenType(_xsd__string_ _in0, _xsd__string_ &_getExtenTypeReturn);
int ns1__getAllOnlineUsers(struct ns1__getAllOnlineUsersResponse { ArrayOfTalvixUser *_getAllOnlineUsersReturn; } &);
int ns1__getMenuXML(_xsd__string_ _in0, _xsd__string_ _in1, _xsd__boolean_ _in2, _xsd__string_ &_getMenuXMLReturn);
int ns1__controlPermission(_xsd__string_ _in0, _xsd__string_ &_controlPermissionReturn);
int ns1__requestXMLData(_xsd__string_ _in0, _xsd__string_ &_requestXMLDataReturn);
int ns1__getSessionKey(_xsd__string_ _in0, _xsd__string_ &_getSessionKeyReturn);
int ns1__syncAll(int &_syncAllReturn);
